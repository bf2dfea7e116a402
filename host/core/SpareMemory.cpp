#include "host/core/SpareMemory.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <type_traits>

#include "host/core/Allocator.h"
#include "host/core/Host.h"

namespace host {
namespace {

// The holders, linked through themselves: joining the list allocates nothing, so a holder's
// construction cannot fail for it and the allocator's counts see no block of its own.
struct Holders {
    std::mutex mutex;
    SpareMemoryHolder* first = nullptr;
};

Holders& TheHolders() noexcept {
    static Holders holders;
    return holders;
}

// When the release the current host asked for is due, as ticks of the clock; 0 when none is
// asked for. A host that goes takes its request with it.
static_assert(std::is_same_v<SpareMemoryClock::rep, std::int64_t>);
std::atomic<std::int64_t>* ReleaseDue() noexcept {
    Host* host = Host::Find();
    return host ? &host->SpareMemoryDue() : nullptr;
}

}  // namespace

SpareMemoryHolder::SpareMemoryHolder() noexcept {
    Holders& holders = TheHolders();
    std::lock_guard lock(holders.mutex);
    next = holders.first;
    if (next) next->previous = this;
    holders.first = this;
}

SpareMemoryHolder::~SpareMemoryHolder() {
    Holders& holders = TheHolders();
    std::lock_guard lock(holders.mutex);
    (previous ? previous->next : holders.first) = next;
    if (next) next->previous = previous;
}

void ReleaseSpareMemory() noexcept {
    AllocatorControl::ReturnFreePages([] {
        Holders& holders = TheHolders();
        std::lock_guard lock(holders.mutex);
        for (SpareMemoryHolder* h = holders.first; h; h = h->next) h->ReleaseSpareMemory();
    });
}

void ReleaseSpareMemorySoon() noexcept {
    if (auto* releaseDue = ReleaseDue())
        releaseDue->store((SpareMemoryClock::now() + kSpareMemoryWait).time_since_epoch().count());
}

std::optional<SpareMemoryClock::time_point> SpareMemoryReleaseDue() noexcept {
    auto* releaseDue = ReleaseDue();
    if (!releaseDue) return std::nullopt;
    const SpareMemoryClock::rep due = releaseDue->load(std::memory_order_relaxed);
    if (due == 0) return std::nullopt;
    return SpareMemoryClock::time_point(SpareMemoryClock::duration(due));
}

SpareMemoryClock::duration ReleaseSpareMemoryIfDue(SpareMemoryClock::time_point now) noexcept {
    auto* releaseDue = ReleaseDue();
    if (!releaseDue) return SpareMemoryClock::duration::max();
    const SpareMemoryClock::rep due = releaseDue->load(std::memory_order_relaxed);
    if (due == 0) return SpareMemoryClock::duration::max();
    const SpareMemoryClock::duration left =
        SpareMemoryClock::duration(due) - now.time_since_epoch();
    if (left > SpareMemoryClock::duration::zero()) return left;
    releaseDue->store(0);
    ReleaseSpareMemory();
    return SpareMemoryClock::duration::max();
}

}  // namespace host
