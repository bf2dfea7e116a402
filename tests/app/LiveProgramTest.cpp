// The program kept open without a window: simulated plug-ins and a followed file until SIGINT or
// SIGTERM, and --window where no display is.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/ProgramTestHelpers.h"

namespace {

using testsupport::Eventually;
using testsupport::ReadFile;

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace std::chrono_literals;

class LiveProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("nelvara-live-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (child > 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        fs::remove_all(dir);
    }

    fs::path Program() const {
        if (const char* bin = std::getenv("NELVARA_BIN"); bin && *bin) {
            return fs::path(bin) / "nelvara-host";
        }
        return fs::read_symlink("/proc/self/exe").parent_path() / "nelvara-host";
    }

    // Starts the program, its standard output and error into files, its standard input from
    // input when given; environment changes are NAME=VALUE, or NAME alone to remove it.
    void Start(std::vector<std::string> arguments, const std::vector<std::string>& environment = {},
               int input = -1) {
        child = ::fork();
        if (child == 0) {
            if (input >= 0) ::dup2(input, 0);
            // A sanitizer build's leak checker keeps its report of suppressions to itself.
            const char* lsan = std::getenv("LSAN_OPTIONS");
            ::setenv("LSAN_OPTIONS",
                     (std::string("print_suppressions=0:") + (lsan ? lsan : "")).c_str(), 1);
            for (const std::string& change : environment) {
                const auto equals = change.find('=');
                if (equals == std::string::npos) {
                    ::unsetenv(change.c_str());
                } else {
                    ::setenv(change.substr(0, equals).c_str(), change.substr(equals + 1).c_str(),
                             1);
                }
            }
            ::dup2(::open((dir / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
            ::dup2(::open((dir / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
            const std::string path = Program().string();
            std::vector<char*> argv{const_cast<char*>(path.c_str())};
            for (auto& argument : arguments) argv.push_back(argument.data());
            argv.push_back(nullptr);
            ::execv(path.c_str(), argv.data());
            ::_exit(127);
        }
    }
    int Stop(int signal) {
        ::kill(child, signal);
        return Wait();
    }
    int Wait() {
        int status = -1;
        ::waitpid(child, &status, 0);
        child = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Out() const { return ReadFile(dir / "out.txt"); }
    std::string Err() const { return ReadFile(dir / "err.txt"); }

    fs::path dir;
    pid_t child = -1;
    int status = -1;
};

// Every event the plug-ins reported is a row when the program stops, whichever signal stops it.
// A slow machine (a sanitizer build) may take its time to start reporting: each signal is tried
// after a longer wait until the plug-ins have reported something.
TEST_F(LiveProgramTest, LiveRunsUntilASignalAndLosesNothing) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        std::size_t reported = 0;
        for (auto wait = 300ms; reported == 0 && wait <= 10s; wait *= 3) {
            const fs::path dump = dir / "exit.json";
            Start({"--live", "3000:4", "--dump-on-exit", dump.string()});
            std::this_thread::sleep_for(wait);
            ASSERT_EQ(Stop(signal), 0) << Err();
            const std::string err = Err();
            const auto at = err.find("live: ");
            ASSERT_NE(at, std::string::npos) << err;
            reported = std::stoul(err.substr(at + 6));
            EXPECT_EQ(err.substr(at), "live: " + std::to_string(reported) + " events reported\n");
            const json document = json::parse(ReadFile(dump));
            EXPECT_EQ(document["schema"], 1);
            EXPECT_EQ(document["list"]["rows"].size(), reported);
            // No table for a live run.
            EXPECT_EQ(Out(), "");
        }
        EXPECT_GT(reported, 0u);
    }
}

// A reader of standard output that goes away ends a run kept open, quietly and at once, as a
// stop signal would: the rows of --follow (also while no new row comes) and the trace of --live.
TEST_F(LiveProgramTest, AReaderThatGoesAwayEndsTheRunQuietly) {
    const fs::path file = dir / "events.jsonl";
    std::ofstream(file) << R"({"type": 1, "text": "one"})"
                           "\n"
                        << R"({"type": 1, "text": "two"})"
                           "\n";
    const fs::path dump = dir / "exit.json";
    const std::vector<std::string> cases = {
        "--events " + file.string() + " --follow --dump-on-exit " + dump.string() + " | head -1",
        "--events " + file.string() + " --follow --dump-on-exit " + dump.string() + " | head -c 0",
        "--live 200 --trace - --dump-on-exit " + dump.string() + " | head -c 1",
    };
    for (const std::string& arguments : cases) {
        SCOPED_TRACE(arguments);
        fs::remove(dump);
        const auto started = std::chrono::steady_clock::now();
        const testsupport::ChildRun run = testsupport::RunChild(
            "/bin/bash", {"-c", "timeout 20 " + Program().string() + " " + arguments +
                                    " >/dev/null; exit ${PIPESTATUS[0]}"});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err.find("Broken pipe"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("cannot write"), std::string::npos) << run.err;
        EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
        EXPECT_EQ(json::parse(ReadFile(dump))["schema"], 1);
    }
}

// An exit document that cannot be written ends the run at its start, not at its end.
TEST_F(LiveProgramTest, AnExitDumpThatCannotBeWrittenFailsAtOnce) {
    Start({"--live", "10", "--dump-on-exit", "/nonexistent/x.json"});
    ASSERT_TRUE(Eventually([&] { return ::waitpid(child, &status, WNOHANG) == child; }));
    child = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(Err(),
              "nelvara-host: /nonexistent/x.json: cannot write the exit dump: No such file or "
              "directory\n");
}

TEST_F(LiveProgramTest, FollowPrintsEachNewRowAndReportsBadLines) {
    const fs::path file = dir / "events.jsonl";
    std::ofstream(file) << R"({"type": 1, "time": "2024-12-31T10:00:00", "text": "loaded"})"
                           "\n";
    Start({"--events", file.string(), "--follow"});
    ASSERT_TRUE(Eventually([&] { return Out().find("loaded") != std::string::npos; })) << Err();
    std::ofstream(file, std::ios::app)
        << R"({"type": 3, "time": "2024-12-31T10:00:01", "text": "appended"})"
           "\n"
        << R"({"type": 2, "text": "no line feed yet"})";
    ASSERT_TRUE(Eventually([&] { return Out().find("appended") != std::string::npos; }));
    std::ofstream(file, std::ios::app) << "\n{\"type\": 1, \"text\": 5}\n";
    ASSERT_TRUE(Eventually([&] { return Err().find(file.string() + ":4:") != std::string::npos; }));
    ASSERT_TRUE(Eventually([&] { return Out().find("no line feed yet") != std::string::npos; }));
    ASSERT_EQ(Stop(SIGINT), 0) << Err();
    EXPECT_EQ(Out(),
              "   information  12/31/24 10:00:00  loaded\n"
              "   error        12/31/24 10:00:01  appended\n" +
                  Out().substr(Out().find("   warning")));
    EXPECT_EQ(Out().find("no line feed yet"), Out().rfind("no line feed yet"));
}

// A damaged file followed from the start: its good lines are rows, each bad one is named, and a
// last line without its line feed waits for it.
TEST_F(LiveProgramTest, FollowReadsADamagedFileAndHoldsItsUnfinishedLastLine) {
    const fs::path file = dir / "events.jsonl";
    std::ofstream(file) << R"({"type": 1, "text": "good"})"
                           "\n{broken\n"
                        << R"({"type": 3, "text": "also good"})"
                           "\n"
                        << R"({"type": 2, "text": "half)";
    Start({"--events", file.string(), "--follow"});
    ASSERT_TRUE(Eventually([&] { return Out().find("also good") != std::string::npos; })) << Err();
    EXPECT_NE(Err().find("nelvara-host: " + file.string() + ":2:"), std::string::npos) << Err();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(Out().find("half"), std::string::npos);
    std::ofstream(file, std::ios::app) << "\"}\n";
    ASSERT_TRUE(Eventually([&] { return Out().find("half") != std::string::npos; })) << Err();
    ASSERT_EQ(Stop(SIGTERM), 0) << Err();
    EXPECT_EQ(Out().find("{broken"), std::string::npos);
}

// Following a log that does not exist yet, and is then rotated: the program says it waits, shows
// the file from its start, and loses none of the lines written to the old file after its
// rename, nor those of the new one.
TEST_F(LiveProgramTest, FollowWaitsForTheFileAndKeepsEveryLineOfARotation) {
    const fs::path file = dir / "events.jsonl";
    const fs::path dump = dir / "exit.json";
    Start({"--events", file.string(), "--follow", "--dump-on-exit", dump.string()});
    ASSERT_TRUE(Eventually([&] { return Err().find("waiting") != std::string::npos; }));
    EXPECT_EQ(Err(), "nelvara-host: waiting for " + file.string() + " to appear\n");
    {
        std::ofstream logger(file, std::ios::binary);
        logger << R"({"type": 1, "text": "first"})"
                  "\n"
               << std::flush;
        ASSERT_TRUE(Eventually([&] { return Out().find("first") != std::string::npos; })) << Err();
        fs::rename(file, dir / "events.jsonl.1");
        logger << R"({"type": 2, "text": "old file after rename"})"
                  "\n"
               << std::flush;
        std::ofstream(file) << R"({"type": 3, "text": "new file"})"
                               "\n";
        std::this_thread::sleep_for(200ms);
        logger << R"({"type": 2, "text": "old file later"})"
                  "\n";
    }
    for (const char* text : {"old file after rename", "new file", "old file later"}) {
        ASSERT_TRUE(Eventually([&] { return Out().find(text) != std::string::npos; })) << text;
    }
    ASSERT_EQ(Stop(SIGINT), 0) << Err();
    const json document = json::parse(ReadFile(dump));
    EXPECT_EQ(document["list"]["rows"].size(), 4u) << Out();
}

// The FIFO a tool writes into, a line at a time with pauses between: each line is a row before
// the next is written, and when the writer closes the FIFO the next writer is read too.
TEST_F(LiveProgramTest, FollowReadsAFifoAsItsWritersWrite) {
    const fs::path fifo = dir / "events.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path dump = dir / "exit.json";
    Start({"--events", fifo.string(), "--follow", "--dump-on-exit", dump.string()});
    {
        std::ofstream writer(fifo);
        for (const char* text : {"one", "two", "three"}) {
            writer << R"({"type": 1, "text": ")" << text << "\"}\n" << std::flush;
            ASSERT_TRUE(Eventually([&] { return Out().find(text) != std::string::npos; }))
                << text << "\n"
                << Err();
            std::this_thread::sleep_for(100ms);
        }
    }
    std::ofstream(fifo) << R"({"type": 2, "text": "next writer"})"
                           "\n";
    ASSERT_TRUE(Eventually([&] { return Out().find("next writer") != std::string::npos; }))
        << Err();
    ASSERT_EQ(Stop(SIGINT), 0) << Err();
    EXPECT_EQ(Err(), "");
    EXPECT_EQ(json::parse(ReadFile(dump))["list"]["rows"].size(), 4u);
}

// Standard input from a tool still running: its lines are rows as they come, and its end ends
// the run without a signal.
TEST_F(LiveProgramTest, FollowedStandardInputShowsLinesWhileTheToolRuns) {
    int pipe[2];
    // Not inherited: the program must hold no writing end of its own input.
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    Start({"--events", "-", "--follow"}, {}, pipe[0]);
    ::close(pipe[0]);
    const auto write = [&](const std::string& text) {
        return ::write(pipe[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    };
    ASSERT_TRUE(write(R"({"type": 1, "text": "while running"})"
                      "\n"));
    ASSERT_TRUE(Eventually([&] { return Out().find("while running") != std::string::npos; }))
        << Err();
    ASSERT_TRUE(write(R"({"type": 3, "text": "at the end"})"
                      "\n"));
    ::close(pipe[1]);
    EXPECT_EQ(Wait(), 0) << Err();
    EXPECT_NE(Out().find("at the end"), std::string::npos) << Out();
}

TEST_F(LiveProgramTest, WindowWithoutADisplayFailsAtOnceNamingIt) {
    struct Case {
        std::vector<std::string> environment;
        std::string line;
    };
    const Case cases[] = {
        {{"DISPLAY", "WAYLAND_DISPLAY"},
         "nelvara-host: --window: no display to open (DISPLAY is not set)\n"},
        {{"DISPLAY=:97", "WAYLAND_DISPLAY", "GDK_BACKEND=x11"},
         "nelvara-host: --window: cannot open the display \":97\"\n"},
    };
    for (const Case& c : cases) {
        Start({"--window", "--live", "100"}, c.environment);
        EXPECT_EQ(Wait(), 1);
        EXPECT_EQ(Err(), c.line);
        EXPECT_EQ(Out(), "");
    }
}

}  // namespace
