// What a box shows of its text, without a display.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/window/BoxText.h"
#include "host/core/UString.h"

namespace {

using app::window::ShownBoxText;
using namespace std::literals;

std::string Shown(std::u16string_view text, std::size_t limit) {
    return host::ToUTF8(ShownBoxText(text, limit).shown);
}

TEST(BoxTextTest, ATextWithinTheLimitIsShownWholeItsControlsAsPictures) {
    const auto box = ShownBoxText(u"line 1\tx\nnul \0 esc \x1B cr \r del \x7F"sv, 64);
    EXPECT_EQ(host::ToUTF8(box.shown), "line 1\tx\nnul \u2400 esc \u241B cr \u240D del \u2421");
    EXPECT_EQ(box.leftOut, 0u);
    EXPECT_EQ(Shown(u"", 8), "");
    EXPECT_EQ(Shown(u"12345678", 8), "12345678");
}

TEST(BoxTextTest, ALongerTextIsCutAtTheLimitWithANoteCountingWhatWasLeftOut) {
    const struct {
        std::u16string_view text;
        std::size_t limit;
        const char* shown;  // before the note
        std::size_t leftOut;
    } cases[] = {
        {u"123456789", 8, "12345678", 1},
        {u"abcdefghijklmnop", 4, "abcd", 12},
        // A pair is never split; a pair left out counts as one character.
        {u"abc\U0001F600def", 4, "abc", 4},
        {u"abcd\U0001F600\U0001F600", 4, "abcd", 2},
        {u"\0\0\0\0\0"sv, 2, "\u2400\u2400", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        const auto box = ShownBoxText(c.text, c.limit);
        EXPECT_EQ(box.leftOut, c.leftOut);
        const std::string shown = host::ToUTF8(box.shown);
        const std::string note = shown.substr(std::string(c.shown).size());
        EXPECT_EQ(shown.substr(0, std::string(c.shown).size()), c.shown);
        EXPECT_EQ(note, c.leftOut == 1
                            ? "\n\n[The text is cut here: 1 more character is not shown.]"
                            : "\n\n[The text is cut here: " + std::to_string(c.leftOut) +
                                  " more characters are not shown.]");
    }
}

TEST(BoxTextTest, TheDefaultLimitKeepsTwentyThousandCharactersWholeAndCutsAMillion) {
    const std::u16string run(20000, u'x');
    EXPECT_EQ(ShownBoxText(run).leftOut, 0u);
    const std::u16string million(1000000, u'y');
    const auto box = ShownBoxText(million);
    EXPECT_EQ(box.leftOut, 1000000 - app::window::kBoxTextLimit);
    EXPECT_LT(box.shown.size(), app::window::kBoxTextLimit + 100);
}

// The Windows box wraps a long paragraph in time that grows with its square: each paragraph it
// is handed is short, broken where the box would wrap it, and nothing of the text is lost.
TEST(BoxTextTest, LongParagraphsAreBrokenForTheBoxThatWrapsThem) {
    using app::window::WithShortParagraphs;
    const struct {
        std::u16string_view text;
        std::size_t most;
        std::u16string_view broken;
    } cases[] = {
        {u"", 4, u""},
        {u"abcd\nefgh\n", 4, u"abcd\nefgh\n"},
        {u"abcdefghij", 4, u"abcd\nefgh\nij"},
        {u"abcdefgh\n", 4, u"abcd\nefgh\n"},
        // After the last blank in the second half of the paragraph's most units, not before.
        {u"ab cdefgh", 4, u"ab \ncdef\ngh"},
        {u"a bcdefgh", 4, u"a bc\ndefg\nh"},
        {u"abc defgh", 4, u"abc \ndefg\nh"},
        {u"lorem ipsum dolor sit", 8, u"lorem \nipsum \ndolor \nsit"},
        {u"ab\tcdefg", 4, u"ab\t\ncdef\ng"},
        // A pair is never split.
        {u"abc\U0001F600de", 4, u"abc\n\U0001F600de"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(host::ToUTF8(UString(c.text)));
        EXPECT_EQ(host::ToUTF8(WithShortParagraphs(c.text, c.most)),
                  host::ToUTF8(UString(c.broken)));
    }
    // 20,000 characters in one run become paragraphs of the default most, all there.
    const UString broken = WithShortParagraphs(std::u16string(20000, u'x'));
    std::size_t longest = 0, run = 0, feeds = 0;
    for (const char16_t unit : broken) {
        run = unit == u'\n' ? 0 : run + 1;
        feeds += unit == u'\n';
        longest = std::max(longest, run);
    }
    EXPECT_EQ(longest, app::window::kLongestShownParagraph);
    EXPECT_EQ(broken.size() - feeds, 20000u);
}

}  // namespace
