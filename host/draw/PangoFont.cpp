#include "host/draw/PangoFont.h"

#include "host/core/CallLog.h"

namespace host {

PangoFont::PangoFont(std::shared_ptr<const TextShaper> shaper) : shaper(std::move(shaper)) {}

float PangoFont::MeasureText(const UString& text) const {
    RecordCall("FontInterface::MeasureText", [&] {
        return CallArgs{{"font", ObjectName(this)}, {"text", ToUTF8(text)}};
    });
    double width = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;  // a lone surrogate draws as the replacement character
        }
        width += shaper->Advance(c);
    }
    return static_cast<float>(width);
}

}  // namespace host
