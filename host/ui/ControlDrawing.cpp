#include "host/ui/ControlDrawing.h"

#include "host/core/CallLog.h"
#include "host/draw/SupplierInterface.h"

namespace host {

void DrawControlText(Inkvane& context, const RectF& box, const UString& text,
                     const FontSpec& font, Color color, TextAlign align) {
    if (text.empty()) return;
    const HostInternalScope internal;
    float width = 0;
    float lineHeight = font.size;
    if (auto measured = DrawSupplier::Default()->FontFor(font)) {
        width = measured->MeasureText(text);
        lineHeight = measured->LineHeight();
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
