#pragma once

#include <cstddef>
#include <string>

namespace app {
class LiveFeed;
}

namespace app::window {

// What the window's title counts: every event in the host's buffer, the events held back from
// the list while the user works with it, and the lines of the events file that were skipped.
struct TitleCounts {
    std::size_t events = 0;
    std::size_t held = 0;
    std::size_t skippedLines = 0;
};

// The counts as they stand now: the host's buffer, what the session holds back, and the lines
// skipped on load (skippedOnLoad) and since by the live loop.
TitleCounts CurrentTitleCounts(const LiveFeed& live, std::size_t skippedOnLoad);

// "Events — 3 events", with the notes that apply in one pair of parentheses:
// "Events — 9 events (3 new, 1 line skipped)", in the host's language. Every front end's window
// uses it.
std::string WindowTitle(const TitleCounts& counts);

}  // namespace app::window
