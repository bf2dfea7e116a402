/*
 * Records drawing calls as a list of operations, each moved by the current offset and stored with
 * the current clip, so later pushes and pops do not affect it. Push and Pop maintain the stack of
 * offsets and clips.
 */
#include "host/draw/Inkvane.h"

#include "host/draw/TextShaper.h"

Inkvane::Inkvane(SupplierInterface* supplier, RectF bounds) : supplier(supplier), bounds(bounds) {
    // This bottom entry, with no offset and the full bounds as clip, is never popped, so Push can
    // rely on state.back().
    state.push_back({{0, 0}, bounds});
}

void Inkvane::FillRect(const RectF& rect, Color color, int alpha) {
    const auto o = Offset();
    ops.push_back({host::FillRectOp{rect.Offset(o.x, o.y), color, alpha}, Clip()});
}

void Inkvane::StrokeRect(const RectF& rect, Color color, float width) {
    const auto o = Offset();
    ops.push_back({host::StrokeRectOp{rect.Offset(o.x, o.y), color, width}, Clip()});
}

void Inkvane::DrawText(const UString& text, PointT<float> origin, const host::FontChoice& font,
                       Color color) {
    const auto o = Offset();
    // Only the start of a very long text can show, so only that is kept to draw.
    const std::u16string_view shown = host::TextShaper::ShapedPrefix(text);
    ops.push_back(
        {host::TextOp{
             UString(shown.begin(), shown.end()), {origin.x + o.x, origin.y + o.y}, font, color},
         Clip()});
}

void Inkvane::DrawImage(const host::ImagePtr& image, PointT<float> origin, float opacity,
                        const char* decal) {
    const auto o = Offset();
    ops.push_back({host::ImageOp{image, {origin.x + o.x, origin.y + o.y}, opacity, decal}, Clip()});
}

void Inkvane::Push(float dx, float dy, const RectF& clip) {
    const State& top = state.back();
    // The clip is given in coordinates before dx and dy apply, and can only shrink the outer one:
    // at offset (10, 10), a clip of (0, 0, 50, 50) becomes (10, 10, 60, 60) before the
    // intersection.
    const RectF absoluteClip = clip.Offset(top.offset.x, top.offset.y).Intersect(top.clip);
    state.push_back({{top.offset.x + dx, top.offset.y + dy}, absoluteClip});
}

void Inkvane::Pop() {
    // A Pop without a matching Push does nothing.
    if (state.size() > 1) state.pop_back();
}
