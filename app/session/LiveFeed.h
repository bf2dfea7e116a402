#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>

#include "app/feed/FileFollower.h"
#include "app/feed/LivePlugins.h"
#include "app/session/DeliveryPacer.h"

namespace app {

class HostSession;

// What feeds the open panel while it stays open: simulated plug-ins reporting from their
// threads, lines appended to a followed events file reported as they arrive, and the pacer that
// delivers them to the list. It holds no loop of its own: front ends call Tick from theirs (the
// window from its main loop, the headless run from its own), sleep until NextDue, the change
// descriptor or a post to the host's queue wakes them, and call Finish once as they close.
class LiveFeed {
public:
    using Clock = DeliveryPacer::Clock;

    LiveFeed(HostSession& session, std::optional<LiveRate> rate,
             std::optional<FileFollower> follower, std::ostream& errors);
    LiveFeed(const LiveFeed&) = delete;
    LiveFeed& operator=(const LiveFeed&) = delete;
    ~LiveFeed();

    // One turn of the front end's loop: the followed file read when it changed or its poll is
    // due, the queue delivered when the pacer lets it. True when it delivered (the rows may have
    // changed).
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
    void NoteInput() { pacer.NoteInput(); }

    // The followed file's malformed lines skipped so far.
    std::size_t SkippedLines() const noexcept;

    // Whether nothing more can come: the followed standard input has ended and no plug-ins
    // report.
    bool InputEnded() const noexcept { return !plugins && follower && follower->Ended(); }

    DeliveryPacer& Pacer() noexcept { return pacer; }
    bool IsLive() const noexcept { return plugins != nullptr; }

    // Stops the plug-ins and delivers what they reported so the rows hold every event, unless a
    // selection holds them (the list stays as the user last saw it); with --live prints
    // "live: N events reported". A later call only pumps what came since.
    void Finish();

private:
    HostSession& session;
    std::ostream& errors;
    DeliveryPacer pacer;
    std::unique_ptr<LivePlugins> plugins;
    std::optional<FileFollower> follower;
    bool finished = false;
};

}  // namespace app
