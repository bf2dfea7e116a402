#include "app/window/WindowTitle.h"

#include <vector>

#include "app/session/HostSession.h"
#include "app/session/LiveLoop.h"
#include "host/events/SDKErrors.h"

namespace app::window {
namespace {

std::string Counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + (n == 1 ? one : many);
}

}  // namespace

TitleCounts CurrentTitleCounts(const LiveLoop& live, std::size_t skippedOnLoad) {
    return {.events = host::EventBuffer::Instance().Size(),
            .held = HostSession::HeldEvents(),
            .skippedLines = skippedOnLoad + live.SkippedLines()};
}

std::string WindowTitle(const TitleCounts& counts) {
    std::string title = "Events \u2014 " + Counted(counts.events, " event", " events");
    std::vector<std::string> notes;
    if (counts.held > 0) notes.push_back(std::to_string(counts.held) + " new");
    if (counts.skippedLines > 0) {
        notes.push_back(Counted(counts.skippedLines, " line skipped", " lines skipped"));
    }
    for (std::size_t i = 0; i < notes.size(); ++i) {
        title += (i == 0 ? " (" : ", ") + notes[i];
    }
    if (!notes.empty()) title += ")";
    return title;
}

}  // namespace app::window
