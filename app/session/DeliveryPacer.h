#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>

namespace app {

// When a live session's queued tasks are delivered. A delivery runs the queued tasks (a burst of
// reports is one announcement, so one rebuild), lays the frame out and paints it (the session's
// Settle); then the pacer waits before it delivers again. While someone works with the list it
// waits three times as long as the delivery took, so that rebuilding takes at most a quarter of
// the time and input is answered in between. When nobody does (no input for kIdleAfter, or a
// front end without the user's holds) it waits half as long as the delivery took: a report then
// waits at most for the delivery under way and that pause before the one that takes it starts,
// so it is painted within two and a half deliveries of its arrival, with half of one to spare
// for deliveries longer than the quiet one (reports coming in make them so); rebuilding then
// takes at most two thirds of the time. While held (a message box is open) it does not run.
//
// A front end where someone works with the list turns holding on: then the pacer also waits
// while a row is selected (a rebuild would take the selection away) and for a while after the
// user's last input. Nothing is lost meanwhile: the reports wait in the host's buffer and one
// announcement brings them all. Emptying the buffer ("Clear All") is the user's own act and
// goes through the selection and the input pause.
class DeliveryPacer {
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;
    using Settle = std::function<void()>;
    using Selected = std::function<bool()>;

    explicit DeliveryPacer(Settle settle, Now now = Clock::now);

    // Delivers when a task is queued, the pause has passed and nothing holds the pacer; true
    // when it delivered.
    bool DeliverIfDue();
    // How long until the pause has passed; zero when it has.
    Clock::duration UntilDue() const;
    // When a delivery will be due for what is queued, the input pause included; none when
    // nothing is queued or something holds it until it is let go (a box, a selection).
    std::optional<Clock::time_point> DueAt() const;

    void Hold() noexcept { ++holds; }
    void Release() noexcept { --holds; }
    bool Held() const noexcept { return holds > 0; }

    // Turns on the holds of a list someone works with; selected tells whether a row is
    // selected.
    void HoldForTheUser(Selected selected);
    // The user's input to the front end has just been handled.
    void NoteInput();
    // Whether a selection holds back what is queued now.
    bool HeldBySelection() const;
    // Whether the input pause holds back what is queued now.
    bool HeldByInput() const;

    std::size_t Deliveries() const noexcept { return deliveries; }

    static constexpr int kPauseFactor = 3;
    // The pause while nobody works with the list, in quarters of the last delivery's length.
    static constexpr int kIdlePauseQuarters = 2;
    static constexpr std::chrono::milliseconds kInputPause{500};
    static constexpr std::chrono::seconds kIdleAfter{2};

private:
    bool ClearedSinceDelivery() const;
    // When the pause after the last delivery ends, as the user's last input has it.
    Clock::time_point AllowedFrom() const;

    Settle settle;
    Now now;
    Selected selected;
    Clock::time_point lastEnd{};
    Clock::duration lastLength{};
    std::optional<Clock::time_point> lastInput;
    std::size_t clearsSeen = 0;
    int holds = 0;
    std::size_t deliveries = 0;
};

}  // namespace app
