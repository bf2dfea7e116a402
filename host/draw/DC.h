#pragma once

#include "host/core/HostApi.h"
#include "host/draw/Bitmap.h"
#include "host/draw/Geometry.h"

class Inkvane;

// A drawing context as views see it: integer view coordinates over an Inkvane context, shifted
// by an optional origin. The scale factor is the view's; drawing here does not apply it, since
// the renderer scales the whole display list.
class HOST_API DC {
public:
    DC(Inkvane* context, float scaleFactor, const PointT<float>* origin = nullptr);

    Inkvane* GetInkvane() const noexcept { return context; }
    float GetScaleFactor() const noexcept { return scaleFactor; }

    // Fills rect with color at alpha (0 transparent to 255 opaque).
    void FillRect(const Rect& rect, const Color& color, int alpha);
    // Draws the bitmap at its own size with its top-left at `at`; an empty bitmap draws nothing.
    void DrawImage(const Bitmap& bitmap, const PointT<int>& at, float opacity);

private:
    Inkvane* context;
    float scaleFactor;
    PointT<float> origin;
};
