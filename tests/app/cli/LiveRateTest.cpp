// --live's rate and threads as the command line gives them.
#include <gtest/gtest.h>

#include "app/cli/Options.h"
#include "app/feed/InputError.h"

namespace {

// A rate given alone gets 4 threads; a count after the colon replaces that, and counts of 0 and 65
// are refused.
TEST(LiveRateTest, ParsesRateAndThreads) {
    struct Case {
        const char* text;
        double rate;
        int threads;
    };
    const Case good[] = {{"20", 20, 4}, {"2000:8", 2000, 8}, {"0.5:1", 0.5, 1}};
    for (const Case& c : good) {
        const app::LiveRate rate = app::ParseLiveRate(c.text);
        EXPECT_EQ(rate.eventsPerSecond, c.rate) << c.text;
        EXPECT_EQ(rate.threads, c.threads) << c.text;
    }
    // The words nan and inf are here because standard number parsing accepts both as doubles.
    for (const char* bad : {"", "0", "-5", "fast", "20:", "20:0", "20:65", "20:x", "nan", "inf"}) {
        EXPECT_THROW(app::ParseLiveRate(bad), app::InputError) << bad;
    }
}

}  // namespace
