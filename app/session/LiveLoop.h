#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>

#include "app/feed/FileFollower.h"
#include "app/feed/LivePlugins.h"
#include "app/session/PacedPump.h"

namespace app {

class HostSession;

// The open panel kept alive: simulated plug-ins reporting from their threads, lines appended to
// a followed events file reported as they arrive, and the paced pump that delivers them. Front
// ends call Tick from their loop (the window from its main loop, the headless run from its own),
// sleep until NextDue, the change descriptor or a post to the host's queue wakes them, and call
// Finish as they close.
class LiveLoop {
public:
    using Clock = PacedPump::Clock;

    LiveLoop(HostSession& session, std::optional<LiveRate> rate,
             std::optional<FileFollower> follower, std::ostream& errors);
    LiveLoop(const LiveLoop&) = delete;
    LiveLoop& operator=(const LiveLoop&) = delete;
    ~LiveLoop();

    // One turn of the loop: the followed file read when it changed or its poll is due, the
    // queue pumped when the pump is due. True when it pumped (the rows may have changed).
    bool Tick();
    // When the next turn is due; none when only a wake-up can bring work (a post to the host's
    // queue, the change descriptor, the user's input).
    std::optional<Clock::time_point> NextDue() const;
    // Readable when the followed file may have changed; none without one.
    std::optional<int> ChangeDescriptor() const;
    // The front end's loop is woken through wake when a plug-in posts to the host's queue;
    // wake runs on the posting thread. Empty to stop; the destructor stops it too. The live
    // loop is the one owner of the queue's post hook.
    void WakeOnPost(std::function<void()> wake);

    // The window's rules: announcements wait while a row of the list is selected and for a
    // while after the user's input (NoteInput after each).
    void HoldForTheUser();
    void NoteInput() { pump.NoteInput(); }

    // The followed file's malformed lines skipped so far.
    std::size_t SkippedLines() const noexcept;

    // Whether nothing more can come: the followed standard input has ended and no plug-ins
    // report.
    bool InputEnded() const noexcept { return !plugins && follower && follower->Ended(); }

    PacedPump& Pump() noexcept { return pump; }
    bool IsLive() const noexcept { return plugins != nullptr; }

    // Stops the plug-ins and pumps what they reported so the rows hold every event, unless a
    // selection holds them (the list stays as the user last saw it); with --live prints
    // "live: N events reported". A later call only pumps what came since.
    void Finish();

private:
    HostSession& session;
    std::ostream& errors;
    PacedPump pump;
    std::unique_ptr<LivePlugins> plugins;
    std::optional<FileFollower> follower;
    bool finished = false;
};

}  // namespace app
