/*
 * Centres the bitmap in whole units, then hands the same context to the base class, whose drawing
 * therefore comes after the bitmap.
 */
#include "list/StaticBitmap.h"

#include "host/draw/DC.h"

namespace Nelvara {

StaticBitmap::StaticBitmap(const Bitmap* bitmap) : bitmap(bitmap) {}

StaticBitmap::~StaticBitmap() = default;

void StaticBitmap::UI_Draw(Inkvane* context) const {
    int iw = 0;
    int ih = 0;
    if (bitmap && bitmap->GetSize(iw, ih)) {
        const RectF bounds = UI_GetLocalRectF(false);
        const float width = bounds.right;
        const float height = bounds.bottom;
        // Each difference is truncated first, then halved, both toward zero.
        const int x = width - 20 > iw ? static_cast<int>(width - 20 - iw) / 2 : 0;
        // An image as tall as the area or taller starts at 0, never above it; height 24 with ih 16
        // gives 4.
        const int y = height > ih ? static_cast<int>(height - ih) / 2 : 0;
        DC dc(context, GetViewScaleFactor(this));
        dc.DrawImage(*bitmap, PointT<int>{x, y}, 1.0f);
    }
    UI_SubView::UI_Draw(context);
}

}  // namespace Nelvara
