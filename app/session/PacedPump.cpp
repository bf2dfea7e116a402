/*
 * Runs the session's settle when UI work is queued, nothing holds it and the pause since the last
 * run is over. PumpIfDue does the work; DueAt tells a caller when to try again. Selection and
 * recent input hold a run back, but a buffer clear since the last one lifts both.
 */
#include "app/session/PacedPump.h"

#include <algorithm>
#include <utility>

#include "host/core/Host.h"
#include "host/messaging/UIQueue.h"

namespace app {

PacedPump::PacedPump(Settle settle, Now now)
    : settle(std::move(settle)),
      now(std::move(now)),
      clearsSeen(host::Host::Current().BufferClears()) {}

void PacedPump::HoldForTheUser(Selected isSelected) {
    selected = std::move(isSelected);
}

void PacedPump::NoteInput() {
    if (selected) lastInput = now();
}

bool PacedPump::ClearedSincePump() const {
    return host::Host::Current().BufferClears() != clearsSeen;
}

bool PacedPump::HeldBySelection() const {
    return selected && selected() && !ClearedSincePump();
}

bool PacedPump::HeldByInput() const {
    return lastInput && now() < *lastInput + kInputPause && !ClearedSincePump();
}

bool PacedPump::PumpIfDue() {
    if (Held() || host::UIQueue::Instance().Pending() == 0) return false;
    if (HeldBySelection() || HeldByInput()) return false;
    const Clock::time_point start = now();
    if (start < allowedFrom) return false;
    // Read before settle, so a clear made while it runs still counts as new afterwards.
    clearsSeen = host::Host::Current().BufferClears();
    settle();
    const Clock::time_point end = now();
    // A settle of 20 ms gives a pause of 60 ms from its end.
    allowedFrom = end + (end - start) * kPauseFactor;
    ++pumps;
    return true;
}

PacedPump::Clock::duration PacedPump::UntilDue() const {
    const Clock::time_point at = now();
    return at < allowedFrom ? allowedFrom - at : Clock::duration::zero();
}

std::optional<PacedPump::Clock::time_point> PacedPump::DueAt() const {
    // A selection has no known end, so no time is given.
    if (Held() || host::UIQueue::Instance().Pending() == 0 || HeldBySelection()) {
        return std::nullopt;
    }
    Clock::time_point due = allowedFrom;
    if (lastInput && !ClearedSincePump()) due = std::max(due, *lastInput + kInputPause);
    return due;
}

}  // namespace app
