#include "host/core/InterfaceRef.h"

#include "host/core/Host.h"

namespace host {

// References may be taken and dropped as a program takes its host down: with no host there is
// nothing to count them for.
InterfaceRefStats GetInterfaceRefStats() noexcept {
    const Host* host = Host::Find();
    return host ? const_cast<Host*>(host)->References().Stats() : InterfaceRefStats{};
}
void CountInterfaceAdd() noexcept {
    if (Host* host = Host::Find()) host->References().adds.fetch_add(1, std::memory_order_relaxed);
}
void CountInterfaceRelease() noexcept {
    if (Host* host = Host::Find())
        host->References().releases.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace host
