// The window's title, without a display.
#include <gtest/gtest.h>

#include "app/window/WindowTitle.h"

namespace {

using app::window::TitleCounts;
using app::window::WindowTitle;

TEST(WindowTitleTest, CountsEventsAndJoinsItsNotesInOneParenthesis) {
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

}  // namespace
