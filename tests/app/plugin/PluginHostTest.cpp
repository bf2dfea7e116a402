// Plug-in libraries loaded into this process: their reports in the host's buffer, the reporter's
// answers, and the faults that end the start.
#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/plugin/PluginHost.h"
#include "app/plugin/PluginReporter.h"
#include "app/session/EnvironmentError.h"
#include "host/events/EventBuffer.h"
#include "host/messaging/UIQueue.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ProgramTestHelpers.h"

namespace {

namespace fs = std::filesystem;

// An empty NELVARA_BIN counts as unset; taken as it is, it would make the path relative to the
// working directory.
fs::path Plugin(const std::string& name) {
    const char* bin = std::getenv("NELVARA_BIN");
    const fs::path dir = bin && *bin ? fs::path(bin) : testsupport::SelfPath().parent_path();
    return dir / "plugins" / (name + NELVARA_PLUGIN_SUFFIX);
}

// Plug-ins are loaded into this process, so its own environment is how a test configures them. A
// value stays set after the test that wrote it, so SetUp writes every variable afresh.
void SetEnvironment(const std::string& name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name.c_str(), value.c_str());
#else
    ::setenv(name.c_str(), value.c_str(), 1);
#endif
}

// The event buffer, the UI queue and the environment belong to the process, so whatever one test
// left there would upset the exact counts and logs the next one expects.
class PluginHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process ID and the test's name keep the log and done files of runs going on at once
        // apart.
        dir = fs::temp_directory_path() /
              ("nelvara-plugin-host-" + std::to_string(testsupport::ProcessID()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        SetEnvironment("NELVARA_TEST_PLUGIN_LOG", (dir / "log.txt").string());
        SetEnvironment("NELVARA_TEST_PLUGIN_DONE", (dir / "done.txt").string());
        // Defaults for the load test; tests that want other values set them again before Start.
        SetEnvironment("NELVARA_TEST_PLUGIN_THREADS", "4");
        SetEnvironment("NELVARA_TEST_PLUGIN_EVENTS", "10000");
        SetEnvironment("NELVARA_TEST_PLUGIN_STATUS_a", "0");
        SetEnvironment("NELVARA_TEST_PLUGIN_STATUS_b", "0");
        host::EventBuffer::Instance().Clear();
    }
    void TearDown() override {
        host::EventBuffer::Instance().Clear();
        host::UIQueue::Instance().Discard();
        // With an error code, a directory that cannot be removed does not throw out of the
        // teardown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string Log() const { return testsupport::ReadFile(dir / "log.txt"); }

    fs::path dir;
};

// 4 threads of 10,000 reports each: every one is in the buffer, each thread's in its order, and
// none was refused.
TEST_F(PluginHostTest, EveryReportFromEveryThreadIsInTheBuffer) {
    app::PluginHost plugins({Plugin("nelvara-test-plugin-a").string()});
    plugins.Start();
    // Stopping before the plug-in has made this file could cut its threads short and leave fewer
    // reports than the count below.
    ASSERT_TRUE(testsupport::Eventually([&] { return fs::exists(dir / "done.txt"); },
                                        std::chrono::seconds(60)));
    plugins.Stop();
    EXPECT_EQ(testsupport::ReadFile(dir / "done.txt"), "0\n");
    const std::vector<SDKErrors::Event> events = host::EventBuffer::Instance().Snapshot();
    // 4 * 10,000 from the threads, plus 1.
    ASSERT_EQ(events.size(), 40001u);  // and the one reported while stopping
    std::map<int, long> next;
    // The last event is left out: its text has no thread and number to scan.
    for (std::size_t i = 0; i + 1 < events.size(); ++i) {
        const std::string text = host::ToUTF8(events[i].text);
        int thread = -1;
        long k = -1;
        ASSERT_EQ(std::sscanf(text.c_str(), "a %d %ld", &thread, &k), 2) << text;
        // Threads interleave freely in the buffer, so the order is checked per thread. A new map
        // entry starts at 0, so each thread must count 0, 1, 2 and so on; a lost, doubled or
        // swapped report breaks the match.
        EXPECT_EQ(k, next[thread]++) << "thread " << thread;
        // Types cycle through 1, 2, 3: report 4 has type 1 + 4 % 3 = 2.
        EXPECT_EQ(events[i].type, 1 + k % 3);
        EXPECT_EQ(host::ToUTF8(events[i].details), k % 2 ? "details" : "");
        // No special value such as not-a-date-time: every event has a real time.
        EXPECT_FALSE(events[i].time.is_special());
    }
    EXPECT_EQ(host::ToUTF8(events.back().text), "a stopping");
    EXPECT_EQ(plugins.Reported(), 40001u);
    EXPECT_EQ(Log(), "start a\nstop a\n");
}

// What a plug-in may hand the reporter, and its answers; after the stop every call is refused.
TEST_F(PluginHostTest, TheReporterAnswersEveryCallWithACode) {
    // Without reporting threads, the buffer holds just what the cases below put there until the
    // stop.
    SetEnvironment("NELVARA_TEST_PLUGIN_THREADS", "0");
    app::PluginHost plugins({Plugin("nelvara-test-plugin-a").string()});
    plugins.Start();
    const NelvaraReporter* r = plugins.Reporter(0);
    EXPECT_EQ(r->size, sizeof(NelvaraReporter));
    EXPECT_EQ(r->version, unsigned{NELVARA_PLUGIN_VERSION});
    struct Case {
        int type;
        const char* time;
        const char* text;
        const char* details;
        int expected;
    };
    // The four accepted cases come first, so they are events 0 to 3 in the snapshot. The bad bytes
    // are a lead byte without its continuation, an overlong form and an encoded surrogate, in the
    // text or in the details.
    const Case cases[] = {
        {3, nullptr, "plain", nullptr, NELVARA_REPORT_OK},
        {-7, nullptr, "any type", "kept", NELVARA_REPORT_OK},
        {2147483647, "2024-12-31T23:59:07.5", "own time", "", NELVARA_REPORT_OK},
        {1, nullptr, "caf\xc3\xa9 \xf0\x9f\x8e\xac", nullptr, NELVARA_REPORT_OK},
        {1, nullptr, nullptr, "no text", NELVARA_REPORT_NO_TEXT},
        {1, nullptr, "bad \xc3(", nullptr, NELVARA_REPORT_BAD_UTF8},
        {1, nullptr, "fine", "overlong \xc0\xaf", NELVARA_REPORT_BAD_UTF8},
        {1, nullptr, "surrogate \xed\xa0\x80", nullptr, NELVARA_REPORT_BAD_UTF8},
        {1, "yesterday", "bad time", nullptr, NELVARA_REPORT_BAD_TIME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(r->report_at(r, c.type, c.time, c.text, c.details), c.expected);
    }
    // A null reporter gets the same code as a null text, even though a text is given here.
    EXPECT_EQ(r->report(nullptr, 1, "no reporter", nullptr), NELVARA_REPORT_NO_TEXT);
    const auto events = host::EventBuffer::Instance().Snapshot();
    // Refused calls add nothing to the buffer.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[1].type, -7);
    EXPECT_EQ(host::ToUTF8(events[1].details), "kept");
    EXPECT_EQ(events[2].type, 2147483647);
    // The half second given as .5 is printed with six fractional digits.
    EXPECT_EQ(boost::posix_time::to_iso_extended_string(events[2].time),
              "2024-12-31T23:59:07.500000");
    EXPECT_EQ(host::ToUTF8(events[3].text), "caf\xc3\xa9 \xf0\x9f\x8e\xac");

    plugins.Stop();
    // The reporter pointer taken before the stop must still be usable after it, since a plug-in
    // may keep it.
    EXPECT_EQ(r->report(r, 1, "too late", nullptr), NELVARA_REPORT_STOPPED);
    EXPECT_EQ(host::EventBuffer::Instance().Size(), 5u);  // with "a stopping"
}

// Each fault is named with the path and the reason, after the plug-ins started before it were
// stopped and all were unloaded, the last first; a plug-in whose start failed is not stopped.
TEST_F(PluginHostTest, AFaultyPluginStopsTheOnesStartedBefore) {
    SetEnvironment("NELVARA_TEST_PLUGIN_THREADS", "0");
    const std::string a = Plugin("nelvara-test-plugin-a").string();
    const std::string b = Plugin("nelvara-test-plugin-b").string();
    const std::string noStart = Plugin("nelvara-test-no-start-plugin").string();
    const std::string missing = (dir / "missing.so").string();
    struct Case {
        std::string path;
        std::string status;
        std::string reason;
        std::string log;
    };
    // Plug-in b logs its start and then returns 7, so it is unloaded but has no stop line. The
    // other two never get as far as starting, so only a appears in their logs.
    const Case cases[] = {
        {b, "7", "--plugin " + b + ": NelvaraPluginStart returned 7",
         "start a\nstart b\nstop a\nunload b before the outputs\nunload a before the outputs\n"},
        {noStart, "0", "--plugin " + noStart + ": it exports no NelvaraPluginStart",
         "start a\nstop a\nunload a before the outputs\n"},
        {missing, "0", "--plugin " + missing + ": cannot load it: ",
         "start a\nstop a\nunload a before the outputs\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Each case compares the whole log, so lines from the case before must go; in the first
        // round there is no file, which remove accepts.
        fs::remove(dir / "log.txt");
        SetEnvironment("NELVARA_TEST_PLUGIN_STATUS_b", c.status);
        app::PluginHost plugins({a, c.path});
        try {
            plugins.Start();
            ADD_FAILURE() << "started";
        } catch (const app::EnvironmentError& e) {
            // Only the beginning is compared, because the system loader's own words follow "cannot
            // load it: ".
            EXPECT_EQ(std::string(e.what()).substr(0, c.reason.size()), c.reason);
            EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos);
        }
        // The host object is still alive here, so the unload lines come from the failed Start and
        // not from its destructor.
        EXPECT_EQ(Log(), c.log);
        // Plug-in a's library is already unloaded, yet its reporter must still answer, with a
        // refusal.
        EXPECT_EQ(plugins.Reporter(0)->report(plugins.Reporter(0), 1, "late", nullptr),
                  NELVARA_REPORT_STOPPED);
    }
}

}  // namespace
