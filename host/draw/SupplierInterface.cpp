#include "host/draw/SupplierInterface.h"

#include "host/core/CallLog.h"
#include "host/draw/PangoFont.h"

namespace host {

DrawSupplier* DrawSupplier::Default() {
    static DrawSupplier supplier;
    return &supplier;
}

boost::intrusive_ptr<FontInterface> DrawSupplier::FontFor(const FontSpec& spec) {
    if (spec.family.empty() || !(spec.size > 0)) return nullptr;
    return boost::intrusive_ptr<FontInterface>(new PangoFont(TextShaper::For(spec)));
}

boost::intrusive_ptr<FontInterface> DrawSupplier::MakeFont(const UString& fontName, int style,
                                                           float size) {
    RecordCall("SupplierInterface::MakeFont", [&] {
        return CallArgs{{"name", ToUTF8(fontName)},
                        {"style", std::int64_t{style}},
                        {"size", double{size}}};
    });
    return FontFor({ToUTF8(fontName), size, style == kFontStyleBold});
}

}  // namespace host
