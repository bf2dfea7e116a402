/*
 * Gives the toolkit's font names by number and makes fonts by name, style and size. Both calls are
 * recorded before they do their work, and MakeFont leaves the checks on name and size to
 * ShaperFont::For, passing on its null.
 */
#include "host/draw/SupplierInterface.h"

#include "host/core/CallLog.h"
#include "host/core/UIFont.h"
#include "host/draw/ShaperFont.h"
#include "host/ui/Workspace.h"

UString GetFontName(int n) {
    host::RecordCall("GetFontName", [&] { return host::CallArgs{{"n", std::int64_t{n}}}; });
    switch (n) {
        case 0:
            return host::FromUTF8(host::kUIFontFamily);
        case 1:
            return host::FromUTF8("DejaVu Sans Mono");
        default:
            return UString();
    }
}

namespace host {

DrawSupplier* DrawSupplier::Default() {
    return &Workspace::Instance().Supplier();
}

boost::intrusive_ptr<FontInterface> DrawSupplier::MakeFont(const UString& fontName, int style,
                                                           float size) {
    RecordCall("SupplierInterface::MakeFont", [&] {
        return CallArgs{
            {"name", ToUTF8(fontName)}, {"style", std::int64_t{style}}, {"size", double{size}}};
    });
    // Only kFontStyleBold itself gives bold; any other style number gives normal weight.
    return ShaperFont::For({ToUTF8(fontName), size, style == kFontStyleBold});
}

}  // namespace host
