/*
 * Narrows the calling thread's CPU affinity and checks that the reported core count follows it.
 * The fixture reads the starting affinity first, pins are drawn from that set, and teardown
 * restores it so that later tests on this thread get their cores back.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "host/core/UsableCores.h"

// A thread's affinity is set here through the POSIX calls alone.
#ifndef _WIN32
#include <sched.h>

namespace {

// The calling thread's affinity for one test, put back afterwards.
class UsableCoresTest : public ::testing::Test {
protected:
    void SetUp() override {
        CPU_ZERO(&original);
        ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            // Allowed CPU numbers may have gaps, so they are listed: with CPUs 2 and 5 allowed,
            // Pin(1) takes CPU 2.
            if (CPU_ISSET(cpu, &original)) allowed.push_back(cpu);
        }
    }
    void TearDown() override { sched_setaffinity(0, sizeof original, &original); }

    void Pin(std::size_t count) {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (std::size_t i = 0; i < count; ++i) CPU_SET(allowed[i], &set);
        ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
    }

    cpu_set_t original;
    std::vector<int> allowed;
};

TEST_F(UsableCoresTest, CountsTheCoresOfTheAffinityNotOfTheMachine) {
    EXPECT_EQ(host::UsableCores(), allowed.size());
    for (const std::size_t count : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
        // Pin indexes the allowed list, so count must not exceed its size.
        if (count > allowed.size()) break;
        Pin(count);
        EXPECT_EQ(host::UsableCores(), count) << "pinned to " << count;
    }
    if (std::thread::hardware_concurrency() > 1) {
        Pin(1);
        EXPECT_LT(host::UsableCores(), std::thread::hardware_concurrency());
    }
}

}  // namespace
#endif
