/*
 * Looks up decals by name and checks the resulting bitmaps by their pixels, their size, the
 * sharing of one image between lookups, and the calls they log. A table pairs the three severity
 * decals with a rough hue, so the drawing can change in detail without breaking the test. Lookups
 * that find nothing give a bitmap without an image, whose size query fails.
 */
#include <gtest/gtest.h>

#include <string>

#include "PixelTestUtil.h"
#include "host/core/CallLog.h"
#include "host/draw/Bitmap.h"

namespace {

enum class Hue { Blue, Amber, Red };

struct SeverityDecal {
    DecalName decal;
    Hue body;
};

// Compares channels by margins and not exact values. For example r=230, g=160, b=30 is Amber,
// since 230 > 130 and 160 > 90, but not Red, since 230 is not above 260.
bool HasHue(const Argb& p, Hue hue) {
    switch (hue) {
        case Hue::Blue:
            return p.b > p.r + 60 && p.b > p.g + 30;
        case Hue::Amber:
            return p.r > p.b + 100 && p.g > p.b + 60;
        case Hue::Red:
            return p.r > p.g + 100 && p.r > p.b + 100;
    }
    return false;
}

const SeverityDecal kSeverityDecals[] = {
    {kEventsInfoNormalDecal, Hue::Blue},
    {kEventsWarningNormalDecal, Hue::Amber},
    {kEventsErrorNormalDecal, Hue::Red},
};

}  // namespace

TEST(BitmapTest, SeverityDecalsAreOpaqueSixteenPixelIconsOfTheirOwnColour) {
    for (const auto& [decal, body] : kSeverityDecals) {
        SCOPED_TRACE(decal);
        const Bitmap bitmap = Bitmap::GetBitmap(decal, nullptr);
        int w = 0, h = 0;
        ASSERT_TRUE(bitmap.GetSize(w, h));
        EXPECT_EQ(w, 16);
        EXPECT_EQ(h, 16);
        EXPECT_STREQ(bitmap.DecalNameOf(), decal);
        const host::Image& image = *bitmap.Image();
        ASSERT_EQ(image.pixels.size(), 256u);
        EXPECT_EQ(Unpack(image.At(8, 8)).a, 255);
        EXPECT_EQ(Unpack(image.At(0, 0)).a, 0);  // the corners stay transparent
        // A point off the centre is taken for the hue; the centre pixel is tested for opacity
        // alone.
        const Argb bodyPixel = Unpack(image.At(5, 12));
        EXPECT_EQ(bodyPixel.a, 255);
        EXPECT_TRUE(HasHue(bodyPixel, body))
            << bodyPixel.r << "," << bodyPixel.g << "," << bodyPixel.b;
    }
    const auto info = Bitmap::GetBitmap(kEventsInfoNormalDecal, nullptr).Image();
    const auto warning = Bitmap::GetBitmap(kEventsWarningNormalDecal, nullptr).Image();
    const auto error = Bitmap::GetBitmap(kEventsErrorNormalDecal, nullptr).Image();
    // Compares pixel contents, so two decals drawn alike would fail even as separate images.
    EXPECT_NE(info->pixels, warning->pixels);
    EXPECT_NE(info->pixels, error->pixels);
    EXPECT_NE(warning->pixels, error->pixels);
}

TEST(BitmapTest, DecalsAreFoundByTheirTextAndDrawnOnce) {
    const std::string name = kEventsErrorNormalDecal;  // same text, another pointer
    const Bitmap first = Bitmap::GetBitmap(name.c_str(), nullptr);
    const Bitmap second = Bitmap::GetBitmap(kEventsErrorNormalDecal, nullptr);
    ASSERT_TRUE(first.Image());
    // Compares the image pointers: both lookups must share one image, not hold equal copies.
    EXPECT_EQ(first.Image(), second.Image());
    const Bitmap copy = first;
    EXPECT_EQ(copy.Image(), first.Image());
}

TEST(BitmapTest, UnknownOrNullDecalGivesAnEmptyBitmapWithoutSize) {
    // The cast gives the null the same type as the literals; a bare nullptr would keep the list's
    // element type from being deduced.
    for (DecalName decal : {"kEventsNoSuchDecal", "", static_cast<const char*>(nullptr)}) {
        const Bitmap bitmap = Bitmap::GetBitmap(decal, nullptr);
        EXPECT_FALSE(bitmap.Image());
        // Values no size could have, so the checks below show that a failed GetSize leaves its
        // outputs as they were.
        int w = -7, h = -9;
        EXPECT_FALSE(bitmap.GetSize(w, h));
        EXPECT_EQ(w, -7);
        EXPECT_EQ(h, -9);
    }
    int w = -7, h = -9;
    EXPECT_FALSE(Bitmap().GetSize(w, h));
    // An image that is present but default-made has no size either.
    EXPECT_FALSE(Bitmap(std::make_shared<host::Image>()).GetSize(w, h));
    EXPECT_EQ(w, -7);
}

TEST(BitmapTest, LoadingRecordsAndCanBeMadeToFail) {
    host::CallLog::Clear();
    host::CallLog::StartRecording();
    const Bitmap bitmap = Bitmap::GetBitmap(kEventsWarningNormalDecal, nullptr);
    int w = 0, h = 0;
    bitmap.GetSize(w, h);
    host::CallLog::StopRecording();
    const auto calls = host::CallLog::Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].ToString(),
              "Bitmap::GetBitmap(decal=kEventsWarningNormalDecal, supplier=null)");
    EXPECT_EQ(calls[1].ToString(), "Bitmap::GetSize(bitmap=kEventsWarningNormalDecal)");
    host::CallLog::Clear();

    // Recording is off by now, and the planned failure still comes.
    host::CallLog::FailCall(1);
    EXPECT_THROW(Bitmap::GetBitmap(kEventsInfoNormalDecal, nullptr), host::HostError);
    host::CallLog::ClearFailure();
}
