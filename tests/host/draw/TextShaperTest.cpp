#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PixelTestUtil.h"
#include "host/core/UString.h"
#include "host/draw/Inkvane.h"
#include "host/draw/Renderer.h"
#include "host/draw/TextShaper.h"

namespace {

// The width of text worked out by hand: the sum of its shaped prefix's characters' advances, a
// lone surrogate counted as the replacement character. Every advance is a whole number of
// 1/1024 of a unit, so the sum in a double is exact.
float SumOfAdvances(const host::TextShaper& shaper, std::u16string_view whole) {
    const std::u16string_view text = host::TextShaper::ShapedPrefix(whole);
    double sum = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        sum += shaper.Advance(c);
    }
    return static_cast<float>(sum);
}

// n characters of varied advances, narrow, wide and a CJK one, in no repeating order.
std::u16string VariedText(std::size_t n) {
    static constexpr char16_t kChars[] = u"iWm .a1\u00E9Q\u65E5lj_M";
    constexpr std::size_t kCount = std::size(kChars) - 1;
    std::u16string text;
    for (std::size_t i = 0; i < n; ++i) text += kChars[(i * 7 + i / kCount) % kCount];
    return text;
}

// The width of a text is the sum of its characters' advances, however the text mixes
// characters of the fast table with others; measuring again, with every advance now cached,
// gives the same width to the last bit.
TEST(TextShaperTest, WidthIsTheSumOfAdvancesWhateverTheMix) {
    const auto shaper = host::TextShaper::For({"DejaVu Sans", 11.0f, false});
    // Asking for a surrogate's own advance must not make lone surrogates measure as anything
    // but the replacement character.
    shaper->Advance(0xD800);
    shaper->Advance(0xDC00);
    const std::u16string texts[] = {
        u"Could not open the audio track: sample rate 48000 Hz",
        u"ab\u65E5\u672Ccdefgh\u8A9Eij",  // CJK between table characters
        u"x\U0001F600yzw\U0001F600",      // surrogate pairs
        u"\xD800"
        u"abcd\xDC00"
        u"ef\xD800",                     // lone surrogates at the start, middle and end
        u"\u07FF\u0800\u07FEabc\u0801",  // either side of the table's end
        u"",
        u"abc",
    };
    for (const auto& text : texts) {
        const float expected = SumOfAdvances(*shaper, text);
        const float first = shaper->MeasureUTF16(text);
        EXPECT_FLOAT_EQ(first, expected) << host::ToUTF8(text);
        EXPECT_EQ(shaper->MeasureUTF16(text), first) << host::ToUTF8(text);
    }
}

// A large font's characters can be wide enough that a whole shaped prefix of them adds up past
// 32 bits of advance units: measured before and after every advance is cached, such a text is
// still exactly the sum, as is one of narrow characters measured on the same shaper before.
TEST(TextShaperTest, APrefixOfWideCharactersAddsUpExactly) {
    const auto shaper = host::TextShaper::For({"DejaVu Sans", 600.0f, false});
    constexpr std::size_t n = host::TextShaper::kShapedPrefix;
    const std::u16string narrow(n, u'i');
    const std::u16string wide(n, u'W');
    const double narrowWidth = n * static_cast<double>(shaper->Advance(u'i'));
    const double wideWidth = n * static_cast<double>(shaper->Advance(u'W'));
    ASSERT_GT(wideWidth * 1024, 4294967296.0);  // past 32 bits of units
    ASSERT_LT(narrowWidth * 1024, 4294967296.0);
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(shaper->MeasureUTF16(narrow), static_cast<float>(narrowWidth)) << pass;
        EXPECT_EQ(shaper->MeasureUTF16(wide), static_cast<float>(wideWidth)) << pass;
        EXPECT_EQ(shaper->MeasureUTF16(narrow + wide), static_cast<float>(narrowWidth)) << pass;
    }
}

// What the width pass adds up matches what pango lays out for the whole line, within a unit.
TEST(TextShaperTest, LatinWidthAgreesWithTheLaidOutLine) {
    const auto shaper = host::TextShaper::For({"DejaVu Sans", 12.0f, false});
    const std::string line =
        "Render failed: the codec for layer 3 could not open the cache (timeout after 30 s), "
        "export stopped at frame 1024.";
    const float summed = shaper->MeasureUTF16(host::FromUTF8(line));
    EXPECT_NEAR(summed, shaper->LayoutWidth(line), 1.0f);
    EXPECT_GT(summed, 300.0f);
}

// A text longer than anything a cell can show is measured by its shaped prefix alone; a pair at
// the prefix's end is kept whole or left out whole.
TEST(TextShaperTest, LongTextsMeasureAsTheirPrefix) {
    const auto shaper = host::TextShaper::For({"DejaVu Sans", 11.0f, false});
    constexpr std::size_t n = host::TextShaper::kShapedPrefix;
    const std::u16string prefix = [] {
        std::u16string text;
        for (std::size_t i = 0; i < n; ++i) text += static_cast<char16_t>(u'a' + i % 26);
        return text;
    }();
    const std::u16string longer = prefix + std::u16string(1 << 20, u'W');
    EXPECT_EQ(shaper->MeasureUTF16(longer), shaper->MeasureUTF16(prefix));
    EXPECT_GT(shaper->MeasureUTF16(prefix), shaper->MeasureUTF16(prefix.substr(0, n - 1)));
    EXPECT_EQ(host::TextShaper::ShapedPrefix(longer).size(), n);
    EXPECT_EQ(host::TextShaper::ShapedPrefix(prefix).size(), n);

    // A pair across the boundary stays out; one ending at it stays in.
    std::u16string across = prefix.substr(0, n - 1) + u"\U0001F600" + u"tail";
    EXPECT_EQ(host::TextShaper::ShapedPrefix(across).size(), n - 1);
    std::u16string within = prefix.substr(0, n - 2) + u"\U0001F600" + u"tail";
    EXPECT_EQ(host::TextShaper::ShapedPrefix(within).size(), n);
    // What is ellipsized to fit is never more than the prefix.
    EXPECT_EQ(shaper->Ellipsize(longer, 1e9f).size(), n);
}

// Texts of every length a measure takes in pieces and leaves a remainder of, and long ones up
// to and past the shaped prefix, every character already measured: the measure is the sum of
// their advances to the last bit.
TEST(TextShaperTest, EveryLengthMeasuresAsTheSumOfItsAdvances) {
    const auto shaper = host::TextShaper::For({"DejaVu Sans", 11.0f, false});
    constexpr std::size_t n = host::TextShaper::kShapedPrefix;
    std::vector<std::size_t> lengths = {63, 64, 65, 200, 1001, n - 1, n, n + 1, n + 500};
    for (std::size_t length = 0; length <= 40; ++length) lengths.push_back(length);
    for (const std::size_t length : lengths) {
        const std::u16string text = VariedText(length);
        const float expected = SumOfAdvances(*shaper, text);
        EXPECT_EQ(shaper->MeasureUTF16(text), expected) << length;
    }
}

// A character the table has not measured yet, or a lone surrogate, at any place of a text sends
// the measure the careful way, and the width is still the sum of the advances; past the shaped
// prefix such a character counts for nothing.
TEST(TextShaperTest, AnUnmeasuredCharacterAnywhereIsMeasuredWithCare) {
    // A size of its own, so that no other test has measured this shaper's characters.
    const auto shaper = host::TextShaper::For({"DejaVu Sans", 13.5f, false});
    constexpr std::size_t n = host::TextShaper::kShapedPrefix;
    char16_t fresh = 0x0100;  // Latin and Greek letters, none measured before this test
    const auto check = [&](std::size_t length, std::size_t at) {
        std::u16string text = VariedText(length);
        SumOfAdvances(*shaper, text);  // every character but the one placed measured
        for (const char16_t odd : {fresh++, char16_t{0xDC00}, char16_t{0xD800}}) {
            text[at] = odd;
            const float measured = shaper->MeasureUTF16(text);  // measures odd if it counts
            EXPECT_EQ(measured, SumOfAdvances(*shaper, text))
                << length << " at " << at << " " << static_cast<int>(odd);
            EXPECT_EQ(measured, shaper->MeasureUTF16(text)) << length << " at " << at;
        }
    };
    for (std::size_t length = 1; length <= 40; ++length) {
        for (std::size_t at = 0; at < length; ++at) check(length, at);
    }
    for (const std::size_t at : {std::size_t{0}, std::size_t{1000}, n - 8, n - 1, n, n + 3}) {
        check(n + 8, at);
    }
}

}  // namespace

// A text wider than its box keeps the longest start that fits with an ellipsis after it.
TEST(TextShaperTest, EllipsizeKeepsWhatFitsAndNeverSplitsAPair) {
    const auto shaper = host::TextShaper::For({"DejaVu Sans", 12.0f, false});
    const std::u16string text = u"render frame 12";
    const float whole = shaper->MeasureUTF16(text);
    const float ellipsis = shaper->Advance(U'\u2026');
    const float start = shaper->MeasureUTF16(u"render");
    struct Case {
        std::u16string_view text;
        float width;
        std::u16string expected;
    };
    const std::u16string pair = u"ab\U0001F600cd";
    const float beforePair = shaper->MeasureUTF16(u"ab");
    const Case cases[] = {
        {text, whole, text},  // exactly as wide: it fits
        {text, whole + 20, text},
        {text, start + ellipsis + 0.1f, u"render\u2026"},
        {text, ellipsis, u"\u2026"},  // room for the ellipsis alone
        {text, 0, u"\u2026"},
        {u"", 0, u""},
        // One unit short of the pair's width keeps the pair out whole.
        {pair, beforePair + ellipsis + shaper->Advance(U'\U0001F600') - 1, u"ab\u2026"},
    };
    for (const Case& c : cases) {
        const UString fitted = shaper->Ellipsize(c.text, c.width);
        EXPECT_EQ(std::u16string(fitted.begin(), fitted.end()), c.expected) << c.width;
        if (c.expected != c.text) {
            EXPECT_LE(shaper->MeasureUTF16(fitted), std::max(c.width, ellipsis) + 0.5f);
        }
    }
}

// A text of simple characters is drawn from cached glyphs, with the very pixels its layout gives,
// at whole and fractional origins and under the scales the window and the PNGs draw at; a text
// with any other character is laid out whole, as before.
TEST(TextShaperTest, SimpleTextsDrawFromGlyphsWithTheLayoutsPixels) {
#ifdef _WIN32
    GTEST_SKIP() << "drawing from cached glyphs is cairo's; GDI draws every text one way";
#endif
    const host::FontChoice fonts[] = {{"DejaVu Sans", 12.0f, false}, {"DejaVu Sans", 12.0f, true}};
    const UString ellipsized = host::TextShaper::For(fonts[0])->Ellipsize(
        u"Render failed: the codec for layer 3 could not open the cache (timeout after 30 s)",
        150.0f);
    ASSERT_EQ(ellipsized.back(), u'\u2026');
    struct Case {
        std::u16string text;
        bool fromGlyphs;
    };
    const std::vector<Case> cases = {
        {u"Could not open the audio track: sample rate 48000 Hz", true},
        {u"Caf\u00E9 cr\u00E8me, na\u00EFve fa\u00E7ade \u2014 \u00C6r\u00F8sk\u00F8bing \u00DF "
         u"\u00FF \u0152 \u0141 \u015E \u011F \u1EA0",
         true},
        {std::u16string(ellipsized.begin(), ellipsized.end()), true},
        {u"3/1/24 12:00:00 AM", true},
        {u"12/31/2024 11:59:59.125 PM", true},
        {u"\u201Cquoted\u201D \u2018single\u2019 \u2022 \u2020 \u2030 \u20AC \u00A3 \u00A9 "
         u"\u00A0!#$%&*+<=>?@[\\]^_`{|}~",
         true},
        {u"\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8", false},  // CJK
        {u"\u0627\u0644\u0639\u0631\u0628\u064A\u0629 text", false},   // right to left
        {u"combining e\u0301 here", false},
        {u"a tab\there", false},
        {u"1\u20442 of the way", false},  // the fraction slash reshapes the digits by it
        {u"Greek \u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC", false},
        {u"plain until \u65E5", false},  // one character lays the whole text out
        {u"emoji \U0001F600 and a bell \u0007", false},
    };
    const PointT<float> origins[] = {{3, 2}, {3.3f, 2.55f}};
    constexpr int kWidth = 420, kHeight = 24;
    // Each scale after another, and back, so that a shaper's glyphs for one scale never stand
    // in for another's.
    for (const float scale : {1.0f, 2.0f, 1.5f, 1.0f}) {
        for (const host::FontChoice& font : fonts) {
            const auto shaper = host::TextShaper::For(font);
            for (const PointT<float> origin : origins) {
                for (const Case& c : cases) {
                    Inkvane context(nullptr, {0, 0, kWidth, kHeight});
                    context.DrawText(UString(c.text.begin(), c.text.end()), origin, font,
                                     {30, 60, 160});
                    const int w = static_cast<int>(kWidth * scale);
                    const int h = static_cast<int>(kHeight * scale);
                    host::TextShaper::DrawThroughLayoutsForTesting(true);
                    const host::Image laidOut = host::RenderToImage(context, w, h, scale);
                    EXPECT_FALSE(shaper->LastDrawFromGlyphsForTesting());
                    host::TextShaper::DrawThroughLayoutsForTesting(false);
                    const host::Image drawn = host::RenderToImage(context, w, h, scale);

                    const std::string where = host::ToUTF8(c.text) + " at scale " +
                                              std::to_string(scale) + (font.bold ? " bold" : "") +
                                              " x " + std::to_string(origin.x);
                    EXPECT_EQ(shaper->LastDrawFromGlyphsForTesting(), c.fromGlyphs) << where;
                    std::size_t differing = 0;
                    for (std::size_t i = 0; i < drawn.pixels.size(); ++i) {
                        differing += drawn.pixels[i] != laidOut.pixels[i];
                    }
                    EXPECT_EQ(differing, 0u) << where;
                    EXPECT_TRUE(RightmostInk(drawn).has_value()) << where;
                }
            }
        }
    }
}
