// The window's title, without a display.
#include <gtest/gtest.h>

#include <string>

#include "app/window/BoxText.h"
#include "app/window/WindowTitle.h"
#include "host/core/CallLog.h"
#include "host/core/Localizer.h"

namespace {

using app::window::TitleCounts;
using app::window::WindowTitle;

TEST(WindowTitleTest, CountsEventsAndJoinsItsNotesInOneParenthesis) {
    // Counts are events, held and skippedLines, in that order. A note appears only for a nonzero
    // count, so {9, 3, 0} gives "(3 new)" and {9, 0, 0} would need no parenthesis.
    const struct {
        TitleCounts counts;
        const char* title;
    } cases[] = {
        {{0, 0, 0}, "Events \u2014 0 events"},
        {{1, 0, 0}, "Events \u2014 1 event"},
        {{9, 0, 1}, "Events \u2014 9 events (1 line skipped)"},
        {{9, 3, 0}, "Events \u2014 9 events (3 new)"},
        {{1, 1, 0}, "Events \u2014 1 event (1 new)"},
        {{12, 3, 2}, "Events \u2014 12 events (3 new, 2 lines skipped)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WindowTitle(c.counts), c.title)
            << c.counts.events << " " << c.counts.held << " " << c.counts.skippedLines;
    }
}

// With the Japanese catalogue the title, and a cut box's note, are in Japanese; looking them up
// is no call of the module's, so a trace does not show it.
TEST(WindowTitleTest, FollowsTheHostsLanguage) {
    // The catalogue is loaded before recording starts, so only the lookups made for the texts
    // could reach the trace.
    host::LoadCatalogue(std::string(NELVARA_SOURCE_DIR) + "/data/catalogues/ja.txt");
    host::CallLog::Clear();
    host::CallLog::StartRecording();
    const std::string title = WindowTitle({9, 3, 1});
    const std::string one = WindowTitle({1, 0, 2});
    // Six characters cut to two leave four, the number the note must give below.
    const std::string note = host::ToUTF8(app::window::ShownBoxText(u"abcdef", 2).shown);
    host::CallLog::StopRecording();
    const auto calls = host::CallLog::Names();
    // The catalogue outlives a test, so it is cleared here; the last check relies on this to get
    // English again.
    host::ClearCatalogue();
    EXPECT_EQ(title,
              "\u30A4\u30D9\u30F3\u30C8 \u2014 9 \u4EF6\u306E\u30A4\u30D9\u30F3\u30C8 "
              "(\u65B0\u7740 3 \u4EF6, 1 \u884C\u3092\u30B9\u30AD\u30C3\u30D7)");
    EXPECT_EQ(one,
              "\u30A4\u30D9\u30F3\u30C8 \u2014 1 \u4EF6\u306E\u30A4\u30D9\u30F3\u30C8 "
              "(2 \u884C\u3092\u30B9\u30AD\u30C3\u30D7)");
    EXPECT_NE(note.find("\u6B8B\u308A\u306E 4 \u6587\u5B57"), std::string::npos) << note;
    // gtest evaluates the streamed part only when the check fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(calls.empty()) << calls.front();
    EXPECT_EQ(WindowTitle({2, 0, 0}), "Events \u2014 2 events");
}

}  // namespace
