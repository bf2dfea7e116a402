/*
 * Exercises recorded calls whose arguments come from a lambda that counts its own runs, so a
 * skipped build shows as an unchanged count. The log is static state, so the test stops and clears
 * it first and clears it again at the end.
 */
#include <gtest/gtest.h>

#include "host/core/CallLog.h"

namespace {

// A call outside recording builds no arguments, yet is still counted and can still be failed.
TEST(CallLogCostTest, UnrecordedCallsSkipTheirArgumentsButStillCountAndFail) {
    host::CallLog::StopRecording();
    host::CallLog::Clear();
    int built = 0;
    const auto args = [&] {
        ++built;
        return host::CallArgs{{"k", std::int64_t{1}}};
    };

    const auto before = host::CallLog::FailableCallCount();
    host::RecordCall("Quiet", args);
    host::RecordInfallibleCall("QuietTearDown", args);
    // One of the two calls is failable, so the count rises by 1, not 2.
    EXPECT_EQ(host::CallLog::FailableCallCount() - before, 1u);
    EXPECT_EQ(built, 0);

    // The plan counts from here: First is call one and passes, Second is call two and throws.
    host::CallLog::FailCall(2);
    host::RecordCall("First", args);
    EXPECT_THROW(host::RecordCall("Second", args), host::HostError);
    host::CallLog::FailCall(1, true);
    EXPECT_THROW(host::RecordCall("EveryAfter"), host::HostError);
    host::RecordInfallibleCall("TearDownNeverFails", args);
    host::CallLog::ClearFailure();
    EXPECT_EQ(built, 0);
    EXPECT_TRUE(host::CallLog::Names().empty());

    host::CallLog::StartRecording();
    host::RecordCall("Recorded", args);
    host::CallLog::StopRecording();
    EXPECT_EQ(built, 1);
    ASSERT_EQ(host::CallLog::Calls().size(), 1u);
    EXPECT_EQ(host::CallLog::Calls()[0].ToString(), "Recorded(k=1)");
    host::CallLog::Clear();
}

}  // namespace
