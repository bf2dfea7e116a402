#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "host/core/Allocator.h"
#include "host/core/UString.h"

namespace {

// Each thread counts its own blocks; the totals must still add up when a block is freed on
// another thread than the one that took it, and after the taking thread has ended.
TEST(AllocatorThreadsTest, CountsAddUpAcrossThreadsAndAfterTheyEnd) {
    const auto before = host::AllocatorControl::Stats();
    std::vector<void*> blocks;
    std::thread taker([&] {
        for (int i = 0; i < 100; ++i) blocks.push_back(Allocator::Allocate(24));
    });
    taker.join();
    auto during = host::AllocatorControl::Stats();
    EXPECT_EQ(during.liveBlocks - before.liveBlocks, 100);
    EXPECT_EQ(during.liveBytes - before.liveBytes, 2400);
    EXPECT_EQ(during.allocations - before.allocations, 100u);

    std::thread giver([&] {
        for (std::size_t i = 0; i < 50; ++i) Allocator::Dispose(blocks[i], 24);
    });
    giver.join();
    for (std::size_t i = 50; i < blocks.size(); ++i) Allocator::Dispose(blocks[i], 24);
    const auto after = host::AllocatorControl::Stats();
    EXPECT_EQ(after.liveBlocks, before.liveBlocks);
    EXPECT_EQ(after.liveBytes, before.liveBytes);
}

// A thread's last blocks may be freed by its thread-locals' destructors, in whatever order the
// platform runs them against the allocator's own end-of-thread work: they still count.
std::vector<void*> blocksFreedAtThreadEnd;

TEST(AllocatorThreadsTest, BlocksFreedAsAThreadEndsStillCount) {
    // The blocks are kept outside the thread-local: where thread-locals are emulated (Windows),
    // a thread-local's own storage may be gone by the time its destructor runs.
    struct FreesAtThreadEnd {
        ~FreesAtThreadEnd() {
            for (void* block : blocksFreedAtThreadEnd) Allocator::Dispose(block, 40);
            blocksFreedAtThreadEnd.clear();
        }
    };
    blocksFreedAtThreadEnd.reserve(10);
    const auto before = host::AllocatorControl::Stats();
    std::thread ending([] {
        // Made before the thread's first block, so destroyed after the thread's other ends.
        thread_local FreesAtThreadEnd freer;
        static_cast<void>(freer);
        for (int i = 0; i < 10; ++i) blocksFreedAtThreadEnd.push_back(Allocator::Allocate(40));
        Allocator::Dispose(Allocator::Allocate(40), 40);
    });
    ending.join();
    const auto after = host::AllocatorControl::Stats();
    EXPECT_TRUE(blocksFreedAtThreadEnd.empty());
    EXPECT_EQ(after.liveBlocks, before.liveBlocks);
    EXPECT_EQ(after.liveBytes, before.liveBytes);
    EXPECT_EQ(after.allocations - before.allocations, 11u);
}

// A planned failure counts the attempts of every thread from the moment it was planned.
TEST(AllocatorThreadsTest, PlannedFailureCountsAttemptsOfOtherThreads) {
    host::AllocatorControl::FailAllocation(3);
    const auto injected = host::AllocatorControl::FailuresInjected();
    void* first = nullptr;
    void* second = nullptr;
    std::thread other([&] {
        first = Allocator::Allocate(8);
        second = Allocator::Allocate(8);
    });
    other.join();
    void* third = Allocator::Allocate(8);
    void* fourth = Allocator::Allocate(8);
    host::AllocatorControl::ClearFailure();
    EXPECT_NE(first, nullptr);
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(third, nullptr);
    EXPECT_NE(fourth, nullptr);
    EXPECT_EQ(host::AllocatorControl::FailuresInjected() - injected, 1u);
    for (void* block : {first, second, fourth}) Allocator::Dispose(block, 8);
}

}  // namespace
