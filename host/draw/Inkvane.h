#pragma once

#include <string>
#include <variant>
#include <vector>

#include "host/core/HostApi.h"
#include "host/core/UIFont.h"
#include "host/core/UString.h"
#include "host/draw/Geometry.h"
#include "host/draw/Image.h"

class SupplierInterface;

namespace host {

// What a text is drawn with: the font family, its size in view units, and weight.
struct FontChoice {
    std::string family = kUIFontFamily;
    float size = kDefaultUITextSize;
    bool bold = false;
    friend bool operator==(const FontChoice&, const FontChoice&) = default;
};

// One drawing operation, in the context's absolute coordinates, with the clip in force.
struct FillRectOp {
    RectF rect;
    Color color;
    int alpha = 255;
};
struct StrokeRectOp {
    RectF rect;
    Color color;
    float width = 1.0f;
};
struct TextOp {
    UString text;
    PointT<float> origin;  // top-left of the text's line box
    FontChoice font;
    Color color;
};
struct ImageOp {
    ImagePtr image;
    PointT<float> origin;
    float opacity = 1.0f;
    const char* decal = nullptr;  // the decal's name, for an image drawn as one
};

struct DrawOp {
    std::variant<FillRectOp, StrokeRectOp, TextOp, ImageOp> op;
    RectF clip;  // the clip in force; drawing outside it does not show
};

}  // namespace host

// The host's drawing context. It records what is drawn into a display list, in absolute
// coordinates; the host program turns the list into pixels. A translation and a clip can be
// pushed and popped around a node's drawing.
class HOST_API Inkvane {
public:
    explicit Inkvane(SupplierInterface* supplier, RectF bounds);

    SupplierInterface* GetSupplier() const noexcept { return supplier; }

    void FillRect(const RectF& rect, Color color, int alpha = 255);
    void StrokeRect(const RectF& rect, Color color, float width = 1.0f);
    void DrawText(const UString& text, PointT<float> origin, const host::FontChoice& font,
                  Color color);
    void DrawImage(const host::ImagePtr& image, PointT<float> origin, float opacity = 1.0f,
                   const char* decal = nullptr);

    // Translates later drawing by (dx, dy) and intersects the clip with rect (given in the
    // coordinates before the translation). Pop restores both.
    void Push(float dx, float dy, const RectF& clip);
    void Pop();

    PointT<float> Offset() const noexcept { return state.back().offset; }
    RectF Clip() const noexcept { return state.back().clip; }
    RectF Bounds() const noexcept { return bounds; }

    const std::vector<host::DrawOp>& Ops() const noexcept { return ops; }
    void ClearOps() { ops.clear(); }

private:
    struct State {
        PointT<float> offset;
        RectF clip;
    };

    SupplierInterface* supplier;
    RectF bounds;
    std::vector<State> state;
    std::vector<host::DrawOp> ops;
};
