#include "host/core/SpareMemory.h"

#include <mutex>

#include "host/core/Allocator.h"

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
    {
        Holders& holders = TheHolders();
        std::lock_guard lock(holders.mutex);
        for (SpareMemoryHolder* h = holders.first; h; h = h->next) h->ReleaseSpareMemory();
    }
    AllocatorControl::ReturnFreePages();
}

}  // namespace host
