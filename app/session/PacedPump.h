#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

namespace app {

// The host's pump for a live session. A pump runs the queued tasks (a burst of reports is one
// announcement, so one rebuild), lays the frame out and paints it (the session's Settle); then
// the pump waits three
// times as long as that took before it runs again, so that rebuilding takes at most a quarter of
// the time and input is answered in between. While held (a message box is open) it does not run.
class PacedPump {
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;
    using Settle = std::function<void()>;

    explicit PacedPump(Settle settle, Now now = Clock::now);

    // Pumps when a task is queued, the pause has passed and nothing holds the pump; true when
    // it pumped.
    bool PumpIfDue();
    // How long until the pause has passed; zero when it has.
    Clock::duration UntilDue() const;

    void Hold() noexcept { ++holds; }
    void Release() noexcept { --holds; }
    bool Held() const noexcept { return holds > 0; }

    std::size_t Pumps() const noexcept { return pumps; }

    static constexpr int kPauseFactor = 3;

private:
    Settle settle;
    Now now;
    Clock::time_point allowedFrom{};
    int holds = 0;
    std::size_t pumps = 0;
};

}  // namespace app
