// The whole host program with its Nth allocation failing, for every N until the run completes:
// loading the module, reading three events, playing actions, dumping and rendering.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/draw/Renderer.h"
#include "tests/support/ChildProcess.h"

namespace {

namespace fs = std::filesystem;

fs::path ProgramPath() {
    const std::string program = testsupport::ProgramFileName("nelvara-host");
    // An unset or empty NELVARA_BIN falls back to the directory of this test's own executable.
    if (const char* dir = std::getenv("NELVARA_BIN"); dir && *dir) return fs::path(dir) / program;
    return testsupport::SelfPath().parent_path() / program;
}

struct SweepRun {
    std::uint64_t nth = 0;
    int status = -1;                  // -1: ended by a signal
    std::vector<std::string> errors;  // standard error's lines, the sweep's own last line apart
    // Both stay 0 when the child prints no tally line, so a run that never reported fails the
    // check for exactly one failure.
    std::uint64_t tried = 0, failed = 0;
    std::vector<std::string> files;  // what the run left in its directory besides its inputs
};

// One run in dir with the nth allocation failing.
SweepRun RunWithFailure(const fs::path& dir, std::uint64_t nth) {
    // Each worker reuses its directory, so whatever the previous run left must go first or it
    // would be counted in this run's files.
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename() != "events.jsonl") fs::remove_all(entry.path());
    }
    const char* lsan = std::getenv("LSAN_OPTIONS");
    // Options already set by the caller are kept, joined on after the colon.
    const std::string lsanOptions = lsan ? lsan : "";
    const testsupport::ChildRun child = testsupport::RunChild(
        ProgramPath(),
        {"--events", (dir / "events.jsonl").string(), "--edition", "13", "--do", "select:0", "--do",
         "click:details", "--do", "filter:warning", "--do", "filter:all", "--png",
         (dir / "panel.png").string(), "--trace", (dir / "trace.jsonl").string(), "--dump"},
        "",
        {"LC_ALL=C", "LSAN_OPTIONS=print_suppressions=0:" + lsanOptions,
         "NELVARA_FAIL_ALLOCATION_FOR_TESTING=" + std::to_string(nth)});
    SweepRun run;
    run.nth = nth;
    run.status = child.status;
    std::istringstream lines(child.err);
    for (std::string line; std::getline(lines, line);) {
        // Only a line from which both numbers parse is the tally; every other line is kept as an
        // error, and the sweep accepts exactly one of those.
        unsigned long long tried = 0, failed = 0;
        if (std::sscanf(line.c_str(), "allocations for testing: %llu tried, %llu failed", &tried,
                        &failed) == 2) {
            run.tried = tried;
            run.failed = failed;
        } else {
            run.errors.push_back(line);
        }
    }
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name != "events.jsonl") run.files.push_back(name);
    }
    // Directory iteration has no set order, so the names are sorted to compare with a fixed list.
    std::sort(run.files.begin(), run.files.end());
    return run;
}

TEST(HostProgramFailureSweepTest, EveryAllocationFailingEndsCleanly) {
    const fs::path root =
        fs::temp_directory_path() / ("nelvara-sweep-" + std::to_string(testsupport::ProcessID()));
    constexpr int kWorkers = 4;
    // A directory for each worker keeps parallel runs from clearing or overwriting one another's
    // files.
    for (int w = 0; w < kWorkers; ++w) {
        fs::create_directories(root / std::to_string(w));
        std::ofstream(root / std::to_string(w) / "events.jsonl")
            << R"({"type": 3, "time": "2024-12-31T23:59:07.999999", "text": "render queue stalled", "details": "frame 1200 of 4000"})"
               "\n"
               R"({"type": 2, "time": "2024-01-02T03:04:05", "text": "colour profile missing"})"
               "\n"
               R"({"type": 1, "text": "plug-in loaded from cache", "details": "version 4.2"})"
               "\n";
    }
    // A run far past the last allocation says how many the whole run makes.
    const SweepRun whole = RunWithFailure(root / "0", 1u << 30);
    ASSERT_EQ(whole.status, 0) << ::testing::PrintToString(whole.errors);
    // No failure here means the planned number lay beyond the last allocation, so tried is the
    // count for a complete run.
    ASSERT_EQ(whole.failed, 0u);
    EXPECT_EQ(whole.files, (std::vector<std::string>{"panel.png", "trace.jsonl"}));
    ASSERT_GT(whole.tried, 20u);

    // Sized before the threads start, so each worker writes its own elements without a lock and
    // nothing is reallocated under them.
    std::vector<SweepRun> runs(whole.tried);
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&, w] {
            // The workers stride through the numbers without overlap: worker 1 takes 2, 6, 10 and
            // so on, storing run 2 at index 1.
            for (std::uint64_t n = 1 + w; n <= whole.tried; n += kWorkers) {
                runs[n - 1] = RunWithFailure(root / std::to_string(w), n);
            }
        });
    }
    // The results may be read and the directories removed only after all workers have finished.
    for (auto& worker : workers) worker.join();
    fs::remove_all(root);

    for (const SweepRun& run : runs) {
        SCOPED_TRACE("allocation " + std::to_string(run.nth) +
                     " failing: " + ::testing::PrintToString(run.errors));
        // Also shows that the run reached its nth allocation; a run making fewer than n would
        // report 0.
        ASSERT_EQ(run.failed, 1u);
        // A crash would show as -1, so 1 means the program noticed the failure and exited by
        // itself.
        EXPECT_EQ(run.status, 1);
        ASSERT_EQ(run.errors.size(), 1u);
        EXPECT_EQ(run.errors[0].rfind("nelvara-host: ", 0), 0u);
        // Whichever allocation failed, neither the image nor the trace may remain, not even in
        // part.
        EXPECT_EQ(run.files, std::vector<std::string>());
    }
}

}  // namespace
