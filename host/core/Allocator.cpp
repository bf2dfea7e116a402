#include "host/core/Allocator.h"

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<std::int64_t> liveBlocks{0};
std::atomic<std::int64_t> liveBytes{0};
std::atomic<std::uint64_t> attempts{0};
// Attempt number (1-based, absolute) at which failures start; 0 means none planned.
std::atomic<std::uint64_t> failFrom{0};
std::atomic<bool> failEveryAfter{false};
std::atomic<std::uint64_t> failuresInjected{0};

bool ShouldFail(std::uint64_t attempt) noexcept {
    const std::uint64_t from = failFrom.load(std::memory_order_relaxed);
    if (from == 0) return false;
    if (attempt == from) return true;
    return attempt > from && failEveryAfter.load(std::memory_order_relaxed);
}

}  // namespace

void* Allocator::Allocate(std::size_t size) noexcept {
    const std::uint64_t attempt = attempts.fetch_add(1, std::memory_order_relaxed) + 1;
    if (ShouldFail(attempt)) {
        failuresInjected.fetch_add(1, std::memory_order_relaxed);
        return nullptr;
    }
    void* block = std::malloc(size == 0 ? 1 : size);
    if (!block) return nullptr;
    liveBlocks.fetch_add(1, std::memory_order_relaxed);
    liveBytes.fetch_add(static_cast<std::int64_t>(size), std::memory_order_relaxed);
    return block;
}

void Allocator::Dispose(void* block, std::size_t size) noexcept {
    if (!block) return;
    liveBlocks.fetch_sub(1, std::memory_order_relaxed);
    liveBytes.fetch_sub(static_cast<std::int64_t>(size), std::memory_order_relaxed);
    std::free(block);
}

namespace host {

AllocationStats AllocatorControl::Stats() noexcept {
    return {liveBlocks.load(), liveBytes.load(), attempts.load()};
}

void AllocatorControl::FailAllocation(std::uint64_t nth, bool everyAfter) noexcept {
    failEveryAfter.store(everyAfter);
    failFrom.store(nth == 0 ? 0 : attempts.load() + nth);
}

void AllocatorControl::ClearFailure() noexcept {
    failFrom.store(0);
    failEveryAfter.store(false);
}

std::uint64_t AllocatorControl::FailuresInjected() noexcept { return failuresInjected.load(); }

}  // namespace host
