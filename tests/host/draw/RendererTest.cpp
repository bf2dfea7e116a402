/*
 * Records drawing operations in an Inkvane, renders them to an image in memory and checks single
 * pixels whose values can be worked out by hand. Pixels are premultiplied ARGB, so a translucent
 * colour has its channels reduced by its alpha, and a pixel nothing was drawn on is 0. The probes
 * cover placement, clipping, alpha, opacity and scale, then a round trip through a PNG file. The
 * last test compares a huge text with its own beginning, pixel by pixel.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "PixelTestUtil.h"
#include "host/draw/ColorManager.h"
#include "host/draw/DC.h"
#include "host/draw/Font.h"
#include "host/draw/Inkvane.h"
#include "host/draw/Renderer.h"
#include "host/draw/TextShaper.h"
#include "tests/support/ChildProcess.h"

namespace {

constexpr std::uint32_t kOpaqueBackground = 0xFFECECEC;

// Needs high alpha as well as low channels, because a transparent pixel has all its channels at 0
// and would otherwise pass as dark.
bool IsDark(std::uint32_t pixel) {
    const Argb p = Unpack(pixel);
    return p.a > 200 && p.r < 100 && p.g < 100 && p.b < 100;
}

}  // namespace

TEST(RendererTest, DrawsBackgroundIconAndTextWhereTheyWereRecorded) {
    Inkvane context(nullptr, {0, 0, 120, 40});
    DC dc(&context, 1.0f);
    dc.FillRect({0, 0, 120, 40}, ColorManager::GetColor(kColor_WindowBackground), 255);
    context.Push(4, 4, {0, 0, 120, 40});
    dc.DrawImage(Bitmap::GetBitmap(kEventsInfoNormalDecal, nullptr), {0, 0}, 1.0f);
    // The offset of 4,4 ends here, so the text below is placed at 30,10 of the whole canvas.
    context.Pop();
    const host::FontChoice font = Font::GetFont(kFont_Normal).Choice();
    context.DrawText(u"Events", {30, 10}, font, {0, 0, 0});

    const host::Image image = host::RenderToImage(context, 120, 40);
    ASSERT_EQ(image.width, 120);
    ASSERT_EQ(image.height, 40);
    EXPECT_EQ(image.At(1, 1), kOpaqueBackground);
    EXPECT_EQ(image.At(119, 39), kOpaqueBackground);
    EXPECT_EQ(image.At(3, 12), kOpaqueBackground);  // just left of the icon

    // The probe is column 5, row 12 of the icon, moved by the pushed 4,4.
    const Argb iconBody = Unpack(image.At(4 + 5, 4 + 12));
    EXPECT_EQ(iconBody.a, 255);
    EXPECT_GT(iconBody.b, iconBody.r + 60);
    EXPECT_EQ(image.At(4 + 8, 4 + 9), 0xFFFFFFFFu);  // the white stroke of the "i"

    int dark = 0, darkOutsideText = 0;
    for (int y = 0; y < 40; ++y) {
        // Starting at column 22 rather than 30 lets ink that strays left of the text be counted as
        // outside it.
        for (int x = 22; x < 120; ++x) {
            if (!IsDark(image.At(x, y))) continue;
            ++dark;
            if (x < 30 || y < 10 || y > 10 + 16) ++darkOutsideText;
        }
    }
    EXPECT_GT(dark, 20);
    EXPECT_EQ(darkOutsideText, 0);
}

TEST(RendererTest, HonoursClipAlphaOpacityAndScale) {
    Inkvane context(nullptr, {0, 0, 40, 40});
    context.Push(0, 0, {0, 0, 10, 10});
    // The fill asks for 40 by 40 but the pushed clip cuts it to 10 by 10, so 5,5 is red and 15,5
    // stays empty.
    context.FillRect({0, 0, 40, 40}, {255, 0, 0});
    context.Pop();
    context.FillRect({20, 0, 30, 10}, {255, 255, 255}, 128);
    context.DrawImage(Bitmap::GetBitmap(kEventsErrorNormalDecal, nullptr).Image(), {0, 20}, 0.5f);

    const host::Image image = host::RenderToImage(context, 40, 40);
    EXPECT_EQ(image.At(5, 5), 0xFFFF0000u);
    EXPECT_EQ(image.At(15, 5), 0u);  // outside the clip
    const Argb half = Unpack(image.At(25, 5));
    EXPECT_NEAR(half.a, 128, 1);
    EXPECT_EQ(half.r, half.a);  // premultiplied white
    EXPECT_NEAR(Unpack(image.At(8, 28)).a, 128, 1);

    // The same operations at twice the scale put the clip's edge at 20, so column 19 is red and
    // column 21 is empty. The icon probe moves from 8,28 to 16,56.
    const host::Image doubled = host::RenderToImage(context, 80, 80, 2.0f);
    EXPECT_EQ(doubled.At(19, 19), 0xFFFF0000u);
    EXPECT_EQ(doubled.At(21, 19), 0u);
    EXPECT_NEAR(Unpack(doubled.At(16, 56)).a, 128, 1);
}

// An image drawn at a scale covers its rectangle scaled: its colour inside, nothing past it.
TEST(RendererTest, AScaledImageCoversItsScaledRectangle) {
    auto red = std::make_shared<host::Image>();
    red->width = red->height = 4;
    red->pixels.assign(16, 0xFFFF0000u);
    Inkvane context(nullptr, {0, 0, 20, 20});
    context.DrawImage(red, {4, 4});
    for (const float scale : {1.0f, 1.5f, 2.0f}) {
        SCOPED_TRACE(scale);
        const host::Image image = host::RenderToImage(context, 40, 40, scale);
        // At scale 1.5 the square runs from 6 to 12: the probes at 7, 9 and 10 must be red, and
        // those at 14 and 3 empty.
        const int from = static_cast<int>(4 * scale), to = static_cast<int>(8 * scale);
        EXPECT_EQ(image.At(from + 1, from + 1), 0xFFFF0000u);
        EXPECT_EQ(image.At((from + to) / 2, (from + to) / 2), 0xFFFF0000u);
        EXPECT_EQ(image.At(to - 2, to - 2), 0xFFFF0000u);
        // A filtered edge may spread by half an image pixel.
        EXPECT_EQ(image.At(to + 2, (from + to) / 2), 0u);
        EXPECT_EQ(image.At((from + to) / 2, to + 2), 0u);
        EXPECT_EQ(image.At(from - 3, from - 3), 0u);
    }
}

TEST(RendererTest, WritesPngAndReportsFailure) {
    Inkvane context(nullptr, {0, 0, 8, 8});
    context.FillRect({0, 0, 8, 4}, {10, 20, 30});
    // PNG keeps colours unpremultiplied: a translucent colour and a transparent pixel come back.
    context.FillRect({0, 4, 4, 8}, {200, 100, 50}, 96);
    const host::Image image = host::RenderToImage(context, 8, 8);
    // The process ID in the name keeps test processes running at the same time from writing over
    // each other's file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("renderer_test_" + std::to_string(testsupport::ProcessID()) + ".png");
    host::WritePNG(image, path.string());
    {
        // The inner block closes the stream before the file is read back and removed; Windows
        // refuses to delete a file held open this way.
        std::ifstream file(path, std::ios::binary);
        char signature[8] = {};
        file.read(signature, 8);
        // A PNG file starts with a non-letter byte, so the three letters are at positions 1 to 3.
        EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    }
    // The file reads back as the pixels written.
    const host::Image back = host::ReadPNG(path.string());
    ASSERT_EQ(back.width, 8);
    ASSERT_EQ(back.height, 8);
    EXPECT_EQ(back.At(3, 3), image.At(3, 3));
    EXPECT_EQ(back.At(6, 6), 0u);
    // Red 200 at alpha 96 is held as about 200 * 96 / 255 = 75. Dividing the alpha out for the
    // file and multiplying it back in rounds twice, hence the tolerance of 1 on the colours, while
    // alpha itself must match exactly.
    const Argb written = Unpack(image.At(1, 6)), read = Unpack(back.At(1, 6));
    EXPECT_NEAR(written.a, 96, 1);
    EXPECT_EQ(read.a, written.a);
    EXPECT_NEAR(read.r, written.r, 1);
    EXPECT_NEAR(read.g, written.g, 1);
    EXPECT_NEAR(read.b, written.b, 1);
    std::filesystem::remove(path);

    EXPECT_THROW(host::WritePNG(image, "/nonexistent-dir/out.png"), std::runtime_error);
    EXPECT_THROW(host::WritePNG(host::Image{}, path.string()), std::runtime_error);
}

// A text of a mebibyte draws as its start does: the pixels under its first 200 characters are
// those of the same text cut to 200 characters.
TEST(RendererTest, AHugeTextDrawsItsStartExactly) {
    std::u16string huge;
    const std::u16string words =
        u"Render failed, layer 3: codec \u00e9t\u00e9 \u65e5\u672c cache; ";
    while (huge.size() < (std::size_t{1} << 20)) huge += words;
    // The repeated words hold no surrogate pairs, so a cut at 200 units cannot split a character.
    const std::u16string cut = huge.substr(0, 200);
    const host::FontChoice font = Font::GetFont(kFont_Normal).Choice();
    const auto render = [&](const std::u16string& text) {
        Inkvane context(nullptr, {0, 0, 1400, 24});
        context.DrawText(UString(text.begin(), text.end()), {2, 4}, font, {0, 0, 0});
        return host::RenderToImage(context, 1400, 24);
    };
    const host::Image whole = render(huge), start = render(cut);
    const int width = static_cast<int>(host::TextShaper::For(font)->MeasureUTF16(cut));
    // The bounds keep the comparison meaningful: the cut text must be long enough to cover many
    // glyphs, yet end inside the 1400-pixel image when drawn from x = 2.
    ASSERT_GT(width, 600);
    ASSERT_LT(width, 1390);
    int inked = 0;
    for (int y = 0; y < 24; ++y) {
        // The last glyph's right edge may touch the next character's pixels.
        for (int x = 0; x < width - 2; ++x) {
            ASSERT_EQ(whole.At(x, y), start.At(x, y)) << "at " << x << "," << y;
            inked += Unpack(start.At(x, y)).a > 96;
        }
    }
    // Two blank images would also match pixel for pixel, so a minimum of inked pixels is required.
    EXPECT_GT(inked, 500);
}
