#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "host/core/WorkerPool.h"

namespace {

// Every part runs once, part 0 on the caller and each other part on a thread of its own, and
// Run returns only once all have: for every width the pool has, and for runs one after another.
// The pool's end joins its threads, also that of a pool that never ran.
TEST(WorkerPoolTest, RunsEachPartOnceOnThreadsOfTheirOwn) {
    { const host::WorkerPool unused; }
    host::WorkerPool pool;
    ASSERT_GE(pool.Width(), 1u);
    ASSERT_LE(pool.Width(), 8u);
    for (int round = 0; round < 50; ++round) {
        for (std::size_t parts = 1; parts <= pool.Width(); ++parts) {
            std::vector<std::atomic<int>> runs(parts);
            std::vector<std::thread::id> threads(parts);
            pool.Run(parts, [&](std::size_t part) {
                threads[part] = std::this_thread::get_id();
                runs[part].fetch_add(1);
            });
            for (std::size_t part = 0; part < parts; ++part)
                EXPECT_EQ(runs[part].load(), 1) << parts << " parts, part " << part;
            EXPECT_EQ(threads[0], std::this_thread::get_id());
            EXPECT_EQ(std::set<std::thread::id>(threads.begin(), threads.end()).size(), parts);
        }
    }
}

}  // namespace
