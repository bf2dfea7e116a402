/*
 * Spaces deliveries by how long the last one took. DeliverIfDue times each settle call, and
 * AllowedFrom turns the recorded end and length into the earliest next start, which DueAt gives a
 * loop ahead of time. A changed clear count lifts the selection and input holds, but not Hold.
 */
#include "app/session/DeliveryPacer.h"

#include <algorithm>
#include <utility>

#include "host/core/Host.h"
#include "host/messaging/UIQueue.h"

namespace app {

DeliveryPacer::DeliveryPacer(Settle settle, Now now)
    : settle(std::move(settle)),
      now(std::move(now)),
      clearsSeen(host::Host::Current().BufferClears()) {}

void DeliveryPacer::HoldForTheUser(Selected isSelected) {
    selected = std::move(isSelected);
}

void DeliveryPacer::NoteInput() {
    // Without HoldForTheUser lastInput stays empty, which keeps the input pause off.
    if (selected) lastInput = now();
}

bool DeliveryPacer::ClearedSinceDelivery() const {
    return host::Host::Current().BufferClears() != clearsSeen;
}

bool DeliveryPacer::HeldBySelection() const {
    return selected && selected() && !ClearedSinceDelivery();
}

bool DeliveryPacer::HeldByInput() const {
    return lastInput && now() < *lastInput + kInputPause && !ClearedSinceDelivery();
}

bool DeliveryPacer::DeliverIfDue() {
    if (Held() || host::UIQueue::Instance().Pending() == 0) return false;
    if (HeldBySelection() || HeldByInput()) return false;
    const Clock::time_point start = now();
    if (start < AllowedFrom()) return false;
    // Read before settle, so a clear made while it runs still counts as new afterwards.
    clearsSeen = host::Host::Current().BufferClears();
    settle();
    lastEnd = now();
    lastLength = lastEnd - start;
    ++deliveries;
    return true;
}

// After a 1 s delivery ending at 10 s, the short pause ends at 10.5 s and the long one at 13 s;
// input at 9.8 s gives 11.8 s, input at 12 s gives 13 s.
DeliveryPacer::Clock::time_point DeliveryPacer::AllowedFrom() const {
    const Clock::time_point idle = lastEnd + lastLength * kIdlePauseQuarters / 4;
    if (!selected || !lastInput) return idle;
    // Someone working with the list keeps the long pause until kIdleAfter has passed since
    // their last input; from then on the short one.
    return std::min(lastEnd + lastLength * kPauseFactor, std::max(idle, *lastInput + kIdleAfter));
}

DeliveryPacer::Clock::duration DeliveryPacer::UntilDue() const {
    const Clock::time_point at = now();
    const Clock::time_point allowedFrom = AllowedFrom();
    return at < allowedFrom ? allowedFrom - at : Clock::duration::zero();
}

std::optional<DeliveryPacer::Clock::time_point> DeliveryPacer::DueAt() const {
    if (Held() || host::UIQueue::Instance().Pending() == 0 || HeldBySelection()) {
        return std::nullopt;
    }
    Clock::time_point due = AllowedFrom();
    // The input pause runs out by itself, so it moves the due time, where a selection gives none.
    if (lastInput && !ClearedSinceDelivery()) due = std::max(due, *lastInput + kInputPause);
    return due;
}

}  // namespace app
