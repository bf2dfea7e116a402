/*
 * Makes fonts over the text shaper for a family and size, and measures texts with the shaper each
 * font holds, recording each measurement call first.
 */
#include "host/draw/ShaperFont.h"

#include "host/core/CallLog.h"

namespace host {

ShaperFont::ShaperFont(std::shared_ptr<const TextShaper> shaper) : shaper(std::move(shaper)) {}

boost::intrusive_ptr<ShaperFont> ShaperFont::For(const FontChoice& choice) {
    // The negated comparison also refuses a size that is NaN.
    if (choice.family.empty() || !(choice.size > 0)) return nullptr;
    return boost::intrusive_ptr<ShaperFont>(new ShaperFont(TextShaper::For(choice)));
}

float ShaperFont::MeasureText(const UString& text) const {
    RecordCall("FontInterface::MeasureText", [&] {
        return CallArgs{{"font", ObjectName(this)}, {"text", ToUTF8(text)}};
    });
    return shaper->MeasureUTF16(text);
}

}  // namespace host
