#pragma once

#include <chrono>
#include <optional>

namespace app {

// Where a loop without a window sleeps until it has something to do: a wake-up from another
// thread or a signal handler, a descriptor becoming readable, or a time.
class LoopWaiter {
public:
    using Clock = std::chrono::steady_clock;

    LoopWaiter();
    LoopWaiter(const LoopWaiter&) = delete;
    LoopWaiter& operator=(const LoopWaiter&) = delete;
    ~LoopWaiter();

    // Ends the current wait, or the next one. Safe from any thread and from a signal handler.
    void Wake() noexcept;
    // Sleeps until woken, descriptor is readable or until has come (forever without either);
    // true when descriptor is readable. Wake-ups before the call end it at once.
    bool Wait(std::optional<int> descriptor, std::optional<Clock::time_point> until);
    // Also ends the waits when standard output is a pipe whose reader has gone away, as a
    // loop that prints there wants to know before its next line. Windows tells of it only at
    // the next write.
    void WatchStandardOutput() noexcept;
    bool StandardOutputGone() const noexcept;

private:
    struct Impl;
    Impl* impl;
};

}  // namespace app
