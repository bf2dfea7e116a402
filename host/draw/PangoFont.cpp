/*
 * Measures a text through the shaper given at construction, after recording the call with the
 * font's object name and the text.
 */
#include "host/draw/PangoFont.h"

#include "host/core/CallLog.h"

namespace host {

PangoFont::PangoFont(std::shared_ptr<const TextShaper> shaper) : shaper(std::move(shaper)) {}

float PangoFont::MeasureText(const UString& text) const {
    RecordCall("FontInterface::MeasureText", [&] {
        return CallArgs{{"font", ObjectName(this)}, {"text", ToUTF8(text)}};
    });
    return shaper->MeasureUTF16(text);
}

}  // namespace host
