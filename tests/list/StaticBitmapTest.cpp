#include "list/StaticBitmap.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>
#include <memory>
#include <string>
#include <variant>

#include "host/core/CallLog.h"
#include "host/draw/Inkvane.h"
#include "host/toolkit/UI_StaticText.h"

namespace {

Bitmap MakeBitmap(int width, int height) {
    auto image = std::make_shared<host::Image>();
    image->width = width;
    image->height = height;
    image->pixels.assign(static_cast<std::size_t>(width) * height, 0xff00ff00u);
    return Bitmap(image);
}

// An icon over a view of the given size, with one shown text child standing for whatever the
// base node draws.
boost::intrusive_ptr<Nelvara::StaticBitmap> MakeIcon(const Bitmap* bitmap, float width,
                                                     float height) {
    boost::intrusive_ptr<Nelvara::StaticBitmap> icon(new Nelvara::StaticBitmap(bitmap));
    icon->UI_SetLocalRectF({0, 0, width, height});
    icon->UI_Show(true);
    boost::intrusive_ptr<UI_StaticText> child(new UI_StaticText());
    child->SetValue(u"base");
    child->UI_SetLocalRectF({0, 0, width, height});
    child->UI_Show(true);
    icon->ChildPushBack(child);
    return icon;
}

// What one draw of the icon put in the display list: "image@2,0 text".
std::string Drawn(const Nelvara::StaticBitmap& icon, const Bitmap* bitmap) {
    Inkvane context(nullptr, {0, 0, 200, 200});
    icon.UI_Draw(&context);
    std::string text;
    for (const auto& op : context.Ops()) {
        if (!text.empty()) text += ' ';
        if (const auto* image = std::get_if<host::ImageOp>(&op.op)) {
            if (bitmap) {
                EXPECT_EQ(image->image, bitmap->Image());
            } else {
                ADD_FAILURE() << "drawn without a bitmap";
            }
            EXPECT_EQ(image->opacity, 1.0f);
            text += "image@" + std::to_string(static_cast<int>(image->origin.x)) + ',' +
                    std::to_string(static_cast<int>(image->origin.y));
        } else if (std::holds_alternative<host::TextOp>(op.op)) {
            text += "text";
        } else {
            text += "other";
        }
    }
    return text;
}

TEST(StaticBitmapTest, CentresTheImageLeavingABandOnTheRight) {
    struct Case {
        float viewWidth;
        float viewHeight;
        int imageWidth;
        int imageHeight;
        const char* drawn;
    };
    const Case cases[] = {
        {40, 16, 16, 16, "image@2,0 text"},
        {60, 20, 16, 16, "image@12,2 text"},
        // 9.5 truncates to 9 before halving.
        {45.5f, 16, 16, 16, "image@4,0 text"},
        // 36 - 20 is not greater than 16.
        {36, 16, 16, 16, "image@0,0 text"},
        // Wider than the image, narrower than the image and the band.
        {30, 16, 16, 16, "image@0,0 text"},
        // 1.9 truncates to 1, halved to 0.
        {60, 17.9f, 16, 16, "image@12,0 text"},
        // An image larger than the view starts at the corner and is not clipped here.
        {10, 10, 16, 16, "image@0,0 text"},
        {61, 21, 4, 8, "image@18,6 text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.viewWidth) + " x " + std::to_string(c.viewHeight));
        const Bitmap bitmap = MakeBitmap(c.imageWidth, c.imageHeight);
        const auto icon = MakeIcon(&bitmap, c.viewWidth, c.viewHeight);
        EXPECT_EQ(Drawn(*icon, &bitmap), c.drawn);
    }
}

TEST(StaticBitmapTest, WithoutAnImageOnlyTheBaseDraws) {
    const Bitmap empty;
    const struct {
        const char* what;
        const Bitmap* bitmap;
    } cases[] = {{"null bitmap", nullptr}, {"empty bitmap", &empty}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto icon = MakeIcon(c.bitmap, 40, 16);
        host::CallLog::Clear();
        host::CallLog::StartRecording();
        EXPECT_EQ(Drawn(*icon, c.bitmap), "text");
        host::CallLog::StopRecording();
        for (const auto& name : host::CallLog::Names()) EXPECT_NE(name, "DC::DrawImage");
        host::CallLog::Clear();
    }
}

}  // namespace
