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
    if (start < allowedFrom) return false;
    clearsSeen = host::Host::Current().BufferClears();
    settle();
    const Clock::time_point end = now();
    allowedFrom = end + (end - start) * kPauseFactor;
    ++deliveries;
    return true;
}

DeliveryPacer::Clock::duration DeliveryPacer::UntilDue() const {
    const Clock::time_point at = now();
    return at < allowedFrom ? allowedFrom - at : Clock::duration::zero();
}

std::optional<DeliveryPacer::Clock::time_point> DeliveryPacer::DueAt() const {
    if (Held() || host::UIQueue::Instance().Pending() == 0 || HeldBySelection()) {
        return std::nullopt;
    }
    Clock::time_point due = allowedFrom;
    if (lastInput && !ClearedSinceDelivery()) due = std::max(due, *lastInput + kInputPause);
    return due;
}

}  // namespace app
