#pragma once

#include <chrono>
#include <cstddef>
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
// ends call Tick from their loop (the window from its main loop, the headless run from its own)
// and Finish once as they close.
class LiveLoop {
public:
    LiveLoop(HostSession& session, std::optional<LiveRate> rate,
                std::optional<FileFollower> follower, std::ostream& errors);
    LiveLoop(const LiveLoop&) = delete;
    LiveLoop& operator=(const LiveLoop&) = delete;
    ~LiveLoop();

    // One turn of the loop: the followed file read when its poll is due, the queue pumped when
    // its pause has passed. True when it pumped (the rows may have changed).
    bool Tick();
    // How long the loop may wait before its next turn.
    std::chrono::milliseconds UntilNextTick() const;
    // Waits for the next turn, for a loop with nothing else to wait on: the pump's pause, or,
    // with only a followed file to bring events, until it changes (at most kIdleWait, so that a
    // stop signal that came just before the wait is seen).
    void Wait() const;

    // The followed file's malformed lines skipped so far.
    std::size_t SkippedLines() const noexcept;

    PacedPump& Pump() noexcept { return pump; }
    bool IsLive() const noexcept { return plugins != nullptr; }

    // Stops the plug-ins, pumps what they reported so the rows hold every event, and with
    // --live prints "live: N events reported".
    void Finish();

    static constexpr std::chrono::milliseconds kLongestWait{10};
    static constexpr std::chrono::milliseconds kIdleWait{500};

private:
    HostSession& session;
    std::ostream& errors;
    PacedPump pump;
    std::unique_ptr<LivePlugins> plugins;
    std::optional<FileFollower> follower;
    bool finished = false;
};

}  // namespace app
