#include "host/core/InterfaceRef.h"

#include <atomic>

namespace host {
namespace {
std::atomic<std::int64_t> adds{0};
std::atomic<std::int64_t> releases{0};
}  // namespace

InterfaceRefStats GetInterfaceRefStats() noexcept { return {adds.load(), releases.load()}; }
void CountInterfaceAdd() noexcept { adds.fetch_add(1, std::memory_order_relaxed); }
void CountInterfaceRelease() noexcept { releases.fetch_add(1, std::memory_order_relaxed); }

}  // namespace host
