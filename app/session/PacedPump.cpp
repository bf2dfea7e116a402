#include "app/session/PacedPump.h"

#include <utility>

#include "host/messaging/UIQueue.h"

namespace app {

PacedPump::PacedPump(Settle settle, Now now) : settle(std::move(settle)), now(std::move(now)) {}

bool PacedPump::PumpIfDue() {
    if (Held() || host::UIQueue::Instance().Pending() == 0) return false;
    const Clock::time_point start = now();
    if (start < allowedFrom) return false;
    settle();
    const Clock::time_point end = now();
    allowedFrom = end + (end - start) * kPauseFactor;
    ++pumps;
    return true;
}

PacedPump::Clock::duration PacedPump::UntilDue() const {
    const Clock::time_point at = now();
    return at < allowedFrom ? allowedFrom - at : Clock::duration::zero();
}

}  // namespace app
