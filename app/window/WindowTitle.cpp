/*
 * Gathers the event, held and skipped counts, then words them as one title. Nothing is kept
 * between calls, so the same counts give the same title as long as the looked-up texts stay the
 * same.
 */
#include "app/window/WindowTitle.h"

#include <vector>

#include "app/session/HostSession.h"
#include "app/session/LiveFeed.h"
#include "app/window/ProgramTexts.h"
#include "host/events/EventBuffer.h"

namespace app::window {
namespace {

// Zero takes the plural, as in "0 events". The singular is looked up with count 0, so a "^0" in it
// would show as 0.
std::string Counted(std::size_t n, const char* one, const char* many) {
    return n == 1 ? ProgramText(one) : ProgramText(many, n);
}

}  // namespace

TitleCounts CurrentTitleCounts(const LiveFeed& live, std::size_t skippedOnLoad) {
    return {.events = host::EventBuffer::Instance().Size(),
            .held = HostSession::HeldEvents(),
            .skippedLines = skippedOnLoad + live.SkippedLines()};
}

std::string WindowTitle(const TitleCounts& counts) {
    std::string title = ProgramText("$$$/Vorentas/Handlers/Events/Events=Events") + " \u2014 " +
                        Counted(counts.events, "$$$/Nelvara/Window/OneEvent=1 event",
                                "$$$/Nelvara/Window/Events=^0 events");
    std::vector<std::string> notes;
    if (counts.held > 0) notes.push_back(ProgramText("$$$/Nelvara/Window/New=^0 new", counts.held));
    if (counts.skippedLines > 0) {
        notes.push_back(Counted(counts.skippedLines,
                                "$$$/Nelvara/Window/OneLineSkipped=1 line skipped",
                                "$$$/Nelvara/Window/LinesSkipped=^0 lines skipped"));
    }
    // The first note present opens the parenthesis: with held 0 and skippedLines 2 the title ends
    // in " (2 lines skipped)".
    for (std::size_t i = 0; i < notes.size(); ++i) {
        title += (i == 0 ? " (" : ", ") + notes[i];
    }
    if (!notes.empty()) title += ")";
    return title;
}

}  // namespace app::window
