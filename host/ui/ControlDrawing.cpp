#include "host/ui/ControlDrawing.h"

#include "host/draw/ShaperFont.h"

namespace host {

void DrawControlText(Inkvane& context, const RectF& box, const UString& text,
                     const FontChoice& font, Color color, TextAlign align) {
    if (text.empty()) return;
    float width = 0;
    float lineHeight = font.size;
    // The supplier's font for it, measured by its shaper: the host's own text is no module's
    // call.
    if (const auto measured = ShaperFont::For(font)) {
        width = measured->Shaper().MeasureUTF16(text);
        lineHeight = measured->Shaper().LineHeight();
    }
    float x = box.left;
    if (align == TextAlign::Center) x = box.left + (box.Width() - width) / 2;
    if (align == TextAlign::Right) x = box.right - width;
    const float y = box.top + (box.Height() - lineHeight) / 2;
    context.Push(0, 0, box);
    context.DrawText(text, {x, y}, font, color);
    context.Pop();
}

}  // namespace host
