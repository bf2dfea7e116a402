/*
 * Checks how control characters are swapped for visible pictures, from single code points through
 * UTF-16 and UTF-8 texts to drawn pixels. The drawing test compares the measured width of a text
 * with the rightmost ink of its rendered image, once for each of two drawing paths.
 */
#include <gtest/gtest.h>

#include <string>

#include "PixelTestUtil.h"
#include "host/core/UString.h"
#include "host/draw/ControlPictures.h"
#include "host/draw/Inkvane.h"
#include "host/draw/Renderer.h"
#include "host/draw/TextShaper.h"

namespace {

using host::LineBreaks;
using namespace std::literals;

// The view borrows the text, so a temporary passed here must be used within the same expression.
std::u16string_view View(const UString& text) {
    return text;
}

// Codes below 0x20 map to 0x2400 plus the code, as 0x1B gives 0x241B; 0x7F has 0x2421, outside
// that rule. Space, 0x80, 0x85 and a picture itself come back unchanged.
TEST(ControlPicturesTest, EachControlAndDeleteHasItsPictureAndNothingElseChanges) {
    const struct {
        char32_t c, picture;
    } cases[] = {
        {0x00, 0x2400}, {0x09, 0x2409},   {0x0A, 0x240A},     {0x0D, 0x240D}, {0x1B, 0x241B},
        {0x1F, 0x241F}, {0x7F, 0x2421},   {0x20, 0x20},       {0x7E, 0x7E},   {0x80, 0x80},
        {0x85, 0x85},   {0x2400, 0x2400}, {0x1F600, 0x1F600},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(host::ControlPicture(c.c), c.picture) << std::hex << std::uint32_t{c.c};
    }
}

TEST(ControlPicturesTest, ABoxKeepsItsTabsAndLineFeedsALineShowsThem) {
    // The sv suffix keeps the length of the literal; a view made from the bare pointer would end
    // at the NUL.
    const std::u16string_view text = u"a\0b\tc\nd\re\x7F\x1B\u65E5\U0001F600"sv;
    const std::u16string_view line = u"a\u2400b\u2409c\u240Ad\u240De\u2421\u241B\u65E5\U0001F600"sv;
    const std::u16string_view box = u"a\u2400b\tc\nd\u240De\u2421\u241B\u65E5\U0001F600"sv;
    EXPECT_EQ(View(host::WithControlPictures(text)), line);
    EXPECT_EQ(View(host::WithControlPictures(text, LineBreaks::kKept)), box);
    EXPECT_EQ(host::WithControlPicturesUTF8(host::ToUTF8(text)), host::ToUTF8(line));
    EXPECT_EQ(host::WithControlPicturesUTF8(host::ToUTF8(text), LineBreaks::kKept),
              host::ToUTF8(box));
    EXPECT_EQ(host::WithControlPicturesUTF8("plain text"), "plain text");
}

// A NUL inside a text is drawn as its picture and the rest of the text after it, as wide as the
// text measures; before, the text ended at the NUL.
TEST(ControlPicturesTest, DrawnTextGoesOnPastANul) {
    const host::FontChoice font{"DejaVu Sans", 12.0f, false};
    const auto shaper = host::TextShaper::For(font);
    const std::u16string_view whole = u"nul \0 inside"sv;
    const float measured = shaper->MeasureUTF16(whole);
    // The comparison text lacks just the NUL, so the extra width is that of its picture.
    EXPECT_GT(measured, shaper->MeasureUTF16(u"nul  inside"sv) + 4.0f);
    for (const bool layouts : {false, true}) {
        SCOPED_TRACE(layouts ? "through layouts" : "from glyphs");
        host::TextShaper::DrawThroughLayoutsForTesting(layouts);
        Inkvane context(nullptr, {0, 0, 200, 24});
        context.DrawText(UString(whole), {2, 2}, font, {0, 0, 0});
        const host::Image image = host::RenderToImage(context, 200, 24);
        // Switched back before the assertions, as a failed ASSERT returns at once and would leave
        // the setting on for later tests.
        host::TextShaper::DrawThroughLayoutsForTesting(false);
        const std::optional<int> right = RightmostInk(image);
        ASSERT_TRUE(right.has_value());
        // Drawing starts at x = 2: a measured width of 60 asks for ink ending above 54 and no
        // further than 64.
        EXPECT_GT(*right, 2 + measured - 8) << "measured " << measured;
        EXPECT_LE(*right, 2 + measured + 2) << "measured " << measured;
    }
}

}  // namespace
