#pragma once

#include "host/draw/Bitmap.h"
#include "host/toolkit/UI_SubView.h"

namespace Nelvara {

// The severity icon of a row's Type cell: draws one of the list's bitmaps, centred in its area
// less a 20-unit band on the right, and nothing else. Private to the list.
class StaticBitmap : public UI_SubView {
public:
    // The bitmap is the list's; it may be null, and then nothing is drawn.
    explicit StaticBitmap(const Bitmap* bitmap);

    // UI_NodeBase:
    void UI_Draw(Inkvane* context) const override;

protected:
    ~StaticBitmap() override;

private:
    const Bitmap* bitmap;
};

}  // namespace Nelvara
