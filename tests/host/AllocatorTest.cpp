/*
 * Checks the allocator's live block and byte counts and its forced failures. The counts cover the
 * whole process, so they are compared with a snapshot from the start.
 */
#include "host/core/Allocator.h"

#include <gtest/gtest.h>

#include "host/core/UString.h"

TEST(AllocatorTest, CountsLiveBlocksAndFailsTheChosenAllocation) {
    const auto before = host::AllocatorControl::Stats();
    void* a = Allocator::Allocate(10);
    void* b = Allocator::Allocate(6);
    auto during = host::AllocatorControl::Stats();
    EXPECT_EQ(during.liveBlocks - before.liveBlocks, 2);
    EXPECT_EQ(during.liveBytes - before.liveBytes, 16);
    Allocator::Dispose(a, 10);
    Allocator::Dispose(b, 6);

    // Counting starts here and one allocation fails: the second returns null, the third succeeds.
    host::AllocatorControl::FailAllocation(2);
    void* first = Allocator::Allocate(8);
    void* second = Allocator::Allocate(8);
    void* third = Allocator::Allocate(8);
    host::AllocatorControl::ClearFailure();
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(third, nullptr);
    Allocator::Dispose(first, 8);
    Allocator::Dispose(third, 8);

    // With true, the failure lasts until ClearFailure: the string's allocation throws, and the
    // next plain one still returns null.
    host::AllocatorControl::FailAllocation(1, true);
    EXPECT_THROW(UString(100, u'x'), std::bad_alloc);
    EXPECT_EQ(Allocator::Allocate(1), nullptr);
    host::AllocatorControl::ClearFailure();

    const auto after = host::AllocatorControl::Stats();
    EXPECT_EQ(after.liveBlocks, before.liveBlocks);
    EXPECT_EQ(after.liveBytes, before.liveBytes);
}
