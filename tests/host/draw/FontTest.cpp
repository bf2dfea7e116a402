/*
 * Checks that the width a font measures is the width the renderer draws, and that every route to a
 * UI font tried here ends in the same family, size and weight. Measured widths are compared with
 * rendered pixels by drawing a text whole and in two pieces and looking for the rightmost ink. The
 * other tests go from toolkit font IDs through CreateDrawFont to a supplier, with the default
 * supplier, a null one and a recording one. One test switches on the shared call log and has to
 * leave it stopped and empty.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <variant>
#include <vector>

#include "PixelTestUtil.h"
#include "host/core/CallLog.h"
#include "host/draw/Font.h"
#include "host/draw/Inkvane.h"
#include "host/draw/Renderer.h"
#include "host/draw/SupplierInterface.h"
#include "host/draw/Theme.h"
#include "host/toolkit/UI_ControlView.h"
#include "host/toolkit/UI_MultiColumnTree.h"
#include "host/toolkit/UI_StaticText.h"

namespace {

// Black at full alpha, so RightmostInk finds the glyphs by their alpha on a canvas that has no
// background.
constexpr Color kBlack{0, 0, 0};

// The font the list measures its columns with.
boost::intrusive_ptr<FontInterface> ListFont() {
    return host::DrawSupplier::Default()->MakeFont(GetFontName(0), kFontStyleNormal,
                                                   UI_ControlView::DefaultTextSize());
}

// Where the renderer puts the right edge of the last glyph: drawn once as one text, and once
// as the text with its last character drawn separately at the measured width of the rest.
struct Placement {
    // Both are pixel columns in the rendered image, so they already include the scale.
    int whole = 0;
    int split = 0;
};

// The text must not be empty, since size() - 1 would wrap around. The tail is a single UTF-16
// unit, so a text ending in a surrogate pair would be cut through the pair. If MeasureText is off
// by some amount, the tail lands off by that amount times the scale.
Placement PlaceLastGlyph(const FontInterface& font, const UString& text, float scale) {
    const UString head = text.substr(0, text.size() - 1);
    const UString tail = text.substr(text.size() - 1);
    const float headWidth = font.MeasureText(head);
    // The extra 20 units leave room for the starting offset of 2 and for a misplaced tail, which
    // would otherwise fall outside the image and go unseen.
    const int width = static_cast<int>((font.MeasureText(text) + 20) * scale);
    const int height = static_cast<int>((font.LineHeight() + 4) * scale);

    // The context's rectangle is far wider than the longest text, so that only the image size
    // limits what is drawn.
    Inkvane whole(nullptr, {0, 0, 1e5f, 1e5f});
    whole.DrawText(text, {2, 2}, font.Choice(), kBlack);
    Inkvane split(nullptr, {0, 0, 1e5f, 1e5f});
    split.DrawText(head, {2, 2}, font.Choice(), kBlack);
    split.DrawText(tail, {2 + headWidth, 2}, font.Choice(), kBlack);

    const auto a = RightmostInk(host::RenderToImage(whole, width, height, scale));
    const auto b = RightmostInk(host::RenderToImage(split, width, height, scale));
    EXPECT_TRUE(a && b);
    // With no ink in either image the fallbacks lie 200 columns apart, so the caller's comparison
    // fails as well.
    return {a.value_or(-100), b.value_or(100)};
}

// Keeps the last request as "name style size", with the size cut to a whole number, and hands out
// no font. This shows both what CreateDrawFont asks for and what it does with a null answer.
class RecordingSupplier : public SupplierInterface {
public:
    boost::intrusive_ptr<FontInterface> MakeFont(const UString& fontName, int style,
                                                 float size) override {
        asked = host::ToUTF8(fontName) + " " + std::to_string(style) + " " +
                std::to_string(static_cast<int>(size));
        return nullptr;
    }
    std::string asked;
};

}  // namespace

TEST(FontTest, MeasuredWidthAgreesWithTheRenderedText) {
    const auto font = ListFont();
    ASSERT_TRUE(font);
    const char* const texts[] = {
        "Show Event Type:",
        "AVATAR Type WAVE To fi ffl",  // kerning pairs and ligatures
        "2024-01-15 13:45:07.123",
        "Plug-in \"Sharpen\" reported: the parameter 'radius' is out of range (0.1 to 250.0); "
        "the filter was applied with the nearest allowed value, and the result may differ from "
        "what you expected. iiiiiiiiiiiiiiiiiiiiiiiiiiiii WWWWWWWWWWWWWWWWWWWWW mmmmmmmmmmmmmm .",
    };
    for (float scale : {1.0f, 1.5f, 2.0f}) {
        for (const char* text : texts) {
            SCOPED_TRACE(std::string(text) + " at scale " + std::to_string(scale));
            const Placement p = PlaceLastGlyph(*font, host::FromUTF8(text), scale);
            // The tolerance is one pixel at scales 1 and 1.5, where the cast drops the fraction,
            // and two pixels at scale 2.
            EXPECT_LE(std::abs(p.whole - p.split), static_cast<int>(scale));
        }
    }
}

TEST(FontTest, MeasuresEmptyCjkAndBrokenText) {
    const auto font = ListFont();
    ASSERT_TRUE(font);
    EXPECT_EQ(font->MeasureText(UString()), 0.0f);
    // Japanese comes from the CJK fallback font: full-width glyphs, one em each.
    EXPECT_NEAR(font->MeasureText(host::FromUTF8("日本語")), 3 * 12.0f, 1.5f);
    // A lone surrogate measures as the replacement character it is drawn as.
    const UString lone = {u'a', char16_t(0xD800), u'b'};
    EXPECT_EQ(font->MeasureText(lone), font->MeasureText(u"a\uFFFDb"));
    // Being wider than "ab" shows that the surrogate takes up room and is not simply dropped.
    EXPECT_GT(font->MeasureText(lone), font->MeasureText(u"ab"));
}

TEST(FontTest, ALoneSurrogateDrawsAsTheReplacementCharacter) {
    const auto font = ListFont();
    ASSERT_TRUE(font);
    const UString lone = {u'a', char16_t(0xD800), u'b'};
    Inkvane broken(nullptr, {0, 0, 100, 30});
    broken.DrawText(lone, {0, 0}, font->Choice(), kBlack);
    Inkvane replaced(nullptr, {0, 0, 100, 30});
    replaced.DrawText(u"a\uFFFDb", {0, 0}, font->Choice(), kBlack);
    EXPECT_EQ(host::RenderToImage(broken, 60, 20).pixels,
              host::RenderToImage(replaced, 60, 20).pixels);
}

TEST(FontTest, ToolkitFontsConvertToTheSuppliersFonts) {
    EXPECT_EQ(GetFontName(0), u"DejaVu Sans");
    EXPECT_TRUE(GetFontName(7).empty());
    EXPECT_EQ(UI_ControlView::DefaultTextSize(), 12.0f);

    struct Case {
        FontID id;
        float scale;
        host::FontChoice choice;
    };
    // A scale of 0 leaves the size at 12, as a scale of 1 would, while 1.5 gives 12 * 1.5 = 18.
    const Case cases[] = {
        {kFont_Normal, 0.0f, {"DejaVu Sans", 12.0f, false}},
        {kFont_Normal, 1.5f, {"DejaVu Sans", 18.0f, false}},
        {kFont_Bold, 0.0f, {"DejaVu Sans", 12.0f, true}},
    };
    for (const Case& c : cases) {
        const auto font =
            Font::GetFont(c.id).CreateDrawFont(host::DrawSupplier::Default(), c.scale);
        ASSERT_TRUE(font);
        EXPECT_EQ(font->Choice(), c.choice);
        EXPECT_GT(font->LineHeight(), c.choice.size);
        EXPECT_LT(font->LineHeight(), 2 * c.choice.size);
    }
    const UString text = u"Clear All";
    // A null supplier still yields a usable font here, as the result is dereferenced at once.
    EXPECT_GT(Font::GetFont(kFont_Bold).CreateDrawFont(nullptr, 0)->MeasureText(text),
              Font::GetFont(kFont_Normal).CreateDrawFont(nullptr, 0)->MeasureText(text));
    EXPECT_NEAR(Font::GetFont(kFont_Normal).CreateDrawFont(nullptr, 2)->MeasureText(text),
                2 * Font::GetFont(kFont_Normal).CreateDrawFont(nullptr, 0)->MeasureText(text),
                0.01);

    RecordingSupplier other;
    // The supplier's null comes back to the caller. The request was for the bold style, 1, at 12 *
    // 2 = 24.
    EXPECT_FALSE(Font::GetFont(kFont_Bold).CreateDrawFont(&other, 2.0f));
    EXPECT_EQ(other.asked, "DejaVu Sans 1 24");
}

TEST(FontTest, SupplierGivesNoFontForAnEmptyNameOrSize) {
    auto* supplier = host::DrawSupplier::Default();
    // An empty name, a zero size and a negative size each give null, so callers have to test the
    // pointer before using it.
    EXPECT_FALSE(supplier->MakeFont(UString(), kFontStyleNormal, 12));
    EXPECT_FALSE(supplier->MakeFont(u"DejaVu Sans", kFontStyleNormal, 0));
    EXPECT_FALSE(supplier->MakeFont(u"DejaVu Sans", kFontStyleNormal, -3));
    const auto bold = supplier->MakeFont(u"DejaVu Sans", kFontStyleBold, 10);
    ASSERT_TRUE(bold);
    EXPECT_EQ(bold->Choice(), (host::FontChoice{"DejaVu Sans", 10.0f, true}));
}

TEST(FontTest, MeasuringTheLabelRecordsEachHostCall) {
    host::CallLog::Clear();
    host::CallLog::StartRecording();
    // GetFont, CreateDrawFont and MeasureText leave one record each; the supplier's MakeFont,
    // reached on the way, adds none to the three expected.
    const auto font = Font::GetFont(kFont_Normal).CreateDrawFont(host::DrawSupplier::Default(), 0);
    font->MeasureText(u"Show Event Type:");
    host::CallLog::StopRecording();
    // Taken before the log is cleared, because the checks below run afterwards.
    const auto calls = host::CallLog::Calls();
    host::CallLog::Clear();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].ToString(), "Font::GetFont(id=0)");
    EXPECT_EQ(calls[1].name, "Font::CreateDrawFont");
    EXPECT_EQ(std::get<double>(*calls[1].Arg("scale")), 0.0);
    EXPECT_EQ(calls[2].name, "FontInterface::MeasureText");
    EXPECT_EQ(std::get<std::string>(*calls[2].Arg("text")), "Show Event Type:");
}

// One UI font and one theme: what the toolkit's fonts, the supplier's first font name, a
// default text and the header row draw with all agree.
TEST(FontTest, TheUIFontAndTheThemeAreTheSameEverywhere) {
    // A default-constructed FontChoice is the reference that the other sources are compared with.
    const host::FontChoice plain;
    EXPECT_EQ(Font::GetFont(kFont_Normal).Choice(), plain);
    EXPECT_EQ(host::ToUTF8(GetFontName(0)), plain.family);
    EXPECT_EQ(UI_StaticText::DefaultFont(), plain);
    EXPECT_EQ(UI_StaticText::DefaultTextColor(), host::ThemeColor(kColor_Text));

    boost::intrusive_ptr<UI_MultiColumnTree> tree(new UI_MultiColumnTree(2, 18));
    tree->Init(0);
    const boost::intrusive_ptr<UI_MultiColumnTreeHeaderRow> header(
        new UI_MultiColumnTreeHeaderRow(tree));
    // The tree gets its rectangle before UI_Draw, and the header row is built before both so that
    // it can take part in the draw.
    tree->UI_SetLocalRectF({0, 0, 200, 100});
    Inkvane context(nullptr, {0, 0, 200, 100});
    tree->UI_Draw(&context);
    std::vector<Color> fills;
    for (const host::DrawOp& op : context.Ops()) {
        // Operations other than fills are skipped; the two theme colours may then appear anywhere
        // among the fills, in any order.
        if (const auto* fill = std::get_if<host::FillRectOp>(&op.op)) fills.push_back(fill->color);
    }
    EXPECT_NE(std::find(fills.begin(), fills.end(), host::ThemeColor(kColor_HeaderBackground)),
              fills.end());
    EXPECT_NE(std::find(fills.begin(), fills.end(), host::ThemeColor(kColor_Border)), fills.end());
}
