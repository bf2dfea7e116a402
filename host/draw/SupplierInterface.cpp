#include "host/draw/SupplierInterface.h"

#include "host/core/CallLog.h"
#include "host/core/UIFont.h"
#include "host/draw/ShaperFont.h"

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
    static DrawSupplier supplier;
    return &supplier;
}

boost::intrusive_ptr<FontInterface> DrawSupplier::FontFor(const FontSpec& spec) {
    if (spec.family.empty() || !(spec.size > 0)) return nullptr;
    return boost::intrusive_ptr<FontInterface>(new ShaperFont(TextShaper::For(spec)));
}

boost::intrusive_ptr<FontInterface> DrawSupplier::MakeFont(const UString& fontName, int style,
                                                           float size) {
    RecordCall("SupplierInterface::MakeFont", [&] {
        return CallArgs{
            {"name", ToUTF8(fontName)}, {"style", std::int64_t{style}}, {"size", double{size}}};
    });
    return FontFor({ToUTF8(fontName), size, style == kFontStyleBold});
}

}  // namespace host
