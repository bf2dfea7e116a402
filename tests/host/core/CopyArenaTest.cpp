#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "host/core/Allocator.h"
#include "host/core/CopyArena.h"
#include "host/core/UString.h"
#include "host/core/WorkerPool.h"

namespace {

// Blocks taken while a thread fills come from the arena and count as any block does; a chunk
// whose blocks are all freed is kept for the next copy, and its pages go back with the
// allocator's free pages.
class CopyArenaTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!host::CopyArena::Available())
            GTEST_SKIP() << "the system allocator backs every block here";
        host::AllocatorControl::ReturnFreePages();
        before = host::AllocatorControl::Stats();
        chunksBefore = host::CopyArena::ChunksForTesting();
    }
    void TearDown() override {
        if (IsSkipped()) return;
        const auto after = host::AllocatorControl::Stats();
        EXPECT_EQ(after.liveBlocks, before.liveBlocks);
        EXPECT_EQ(after.liveBytes, before.liveBytes);
    }

    host::AllocationStats before;
    host::CopyArena::ChunkCounts chunksBefore;
};

TEST_F(CopyArenaTest, BlocksWhileFillingCountAndTheirChunkIsKeptThenReturned) {
    std::vector<void*> blocks;
    {
        const host::CopyArena::Filling filling;
        for (int i = 0; i < 1000; ++i) {
            void* block = Allocator::Allocate(40);
            ASSERT_NE(block, nullptr);
            EXPECT_TRUE(host::CopyArena::HoldsForTesting(block));
            std::memset(block, i & 0xff, 40);
            blocks.push_back(block);
        }
        // Too large for a chunk's tail: the allocator's own.
        void* large = Allocator::Allocate(std::size_t{1} << 20);
        EXPECT_FALSE(host::CopyArena::HoldsForTesting(large));
        Allocator::Dispose(large, std::size_t{1} << 20);
    }
    void* outside = Allocator::Allocate(40);
    EXPECT_FALSE(host::CopyArena::HoldsForTesting(outside));
    Allocator::Dispose(outside, 40);

    const auto during = host::AllocatorControl::Stats();
    EXPECT_EQ(during.liveBlocks - before.liveBlocks, 1000);
    EXPECT_EQ(during.liveBytes - before.liveBytes, 40000);
    // Blocks do not overlap: each still holds what was written to it.
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(static_cast<unsigned char*>(blocks[i])[39], i & 0xff) << i;
    EXPECT_EQ(host::CopyArena::ChunksForTesting().holding, chunksBefore.holding + 1);

    for (std::size_t i = 0; i + 1 < blocks.size(); ++i) Allocator::Dispose(blocks[i], 40);
    EXPECT_EQ(host::CopyArena::ChunksForTesting().holding, chunksBefore.holding + 1);
    Allocator::Dispose(blocks.back(), 40);
    const auto freed = host::CopyArena::ChunksForTesting();
    EXPECT_EQ(freed.holding, chunksBefore.holding);
    EXPECT_EQ(freed.kept, chunksBefore.kept + 1);

    host::AllocatorControl::ReturnFreePages();
    EXPECT_EQ(host::CopyArena::ChunksForTesting().kept, 0u);
}

// A failure planned for the nth allocation comes while filling too, and the blocks around it
// are as usable as any.
TEST_F(CopyArenaTest, APlannedFailureComesWhileFilling) {
    const host::CopyArena::Filling filling;
    host::AllocatorControl::FailAllocation(2);
    void* first = Allocator::Allocate(16);
    void* second = Allocator::Allocate(16);
    void* third = Allocator::Allocate(16);
    host::AllocatorControl::ClearFailure();
    EXPECT_TRUE(host::CopyArena::HoldsForTesting(first));
    EXPECT_EQ(second, nullptr);
    EXPECT_TRUE(host::CopyArena::HoldsForTesting(third));
    EXPECT_THROW(
        {
            host::AllocatorControl::FailAllocation(1);
            UString text(100, u'x');
        },
        std::bad_alloc);
    host::AllocatorControl::ClearFailure();
    Allocator::Dispose(first, 16);
    Allocator::Dispose(third, 16);
}

// Blocks filled on several threads and freed on others, some of those ending before the chunk
// is empty: every chunk is still kept once its last block is freed.
TEST_F(CopyArenaTest, ChunksEmptiedAcrossThreadsAreKept) {
    constexpr int kThreads = 3;
    constexpr int kBlocks = 20000;  // more than one chunk's worth a thread
    constexpr std::size_t kSize = 400;
    std::vector<std::vector<void*>> blocks(kThreads);
    std::vector<std::thread> fillers;
    for (int t = 0; t < kThreads; ++t) {
        fillers.emplace_back([&blocks, t] {
            const host::CopyArena::Filling filling;
            for (int i = 0; i < kBlocks; ++i) blocks[t].push_back(Allocator::Allocate(kSize));
        });
    }
    for (auto& f : fillers) f.join();
    const std::size_t holding = host::CopyArena::ChunksForTesting().holding - chunksBefore.holding;
    EXPECT_GE(holding, static_cast<std::size_t>(2 * kThreads));

    // Every other block freed on a thread that then ends, the rest here.
    std::thread freer([&] {
        for (auto& list : blocks)
            for (std::size_t i = 0; i < list.size(); i += 2) Allocator::Dispose(list[i], kSize);
    });
    freer.join();
    for (auto& list : blocks)
        for (std::size_t i = 1; i < list.size(); i += 2) Allocator::Dispose(list[i], kSize);
    const auto freed = host::CopyArena::ChunksForTesting();
    EXPECT_EQ(freed.holding, chunksBefore.holding);
    EXPECT_EQ(freed.kept, chunksBefore.kept + holding);
    host::AllocatorControl::ReturnFreePages();
}

// A thread whose only frees are the blocks of one chunk, the first its process fills where the
// test runs alone, takes its run off as it ends: the chunk is kept.
TEST_F(CopyArenaTest, AThreadThatFreesOneChunksBlocksAndEndsLetsItBeKept) {
    std::vector<void*> blocks;
    {
        const host::CopyArena::Filling filling;
        for (int i = 0; i < 100; ++i) blocks.push_back(Allocator::Allocate(64));
    }
    EXPECT_EQ(host::CopyArena::ChunksForTesting().holding, chunksBefore.holding + 1);
    std::thread([&] {
        for (void* block : blocks) Allocator::Dispose(block, 64);
    }).join();
    const auto freed = host::CopyArena::ChunksForTesting();
    EXPECT_EQ(freed.holding, chunksBefore.holding);
    EXPECT_EQ(freed.kept, chunksBefore.kept + 1);
    host::AllocatorControl::ReturnFreePages();
}

// A process that ends without its teardown gives every chunk's pages back at once, on the
// workers for many chunks: what the blocks held is gone, as the system's fresh pages read zero.
TEST_F(CopyArenaTest, AtTheEndEveryChunksPagesGoBack) {
    constexpr std::size_t kSize = 60000;
    for (const int blocksWanted : {10, 700}) {
        SCOPED_TRACE(blocksWanted);
        std::vector<void*> blocks;
        {
            const host::CopyArena::Filling filling;
            for (int i = 0; i < blocksWanted; ++i) {
                blocks.push_back(Allocator::Allocate(kSize));
                ASSERT_TRUE(host::CopyArena::HoldsForTesting(blocks.back()));
                std::memset(blocks.back(), 0x5a, kSize);
            }
        }
        host::WorkerPool workers;
        host::CopyArena::GiveBackAllPagesAtEnd(workers);
        std::size_t kept = 0;
        for (void* block : blocks) {
            const auto* bytes = static_cast<const unsigned char*>(block);
            kept += bytes[0] != 0 || bytes[kSize - 1] != 0;
        }
        EXPECT_EQ(kept, 0u);
        for (void* block : blocks) Allocator::Dispose(block, kSize);
    }
}

}  // namespace
