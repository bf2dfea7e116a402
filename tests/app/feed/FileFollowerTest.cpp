// Following an events file as a program appends to it, cuts it, rotates and replaces it, or has
// not made it yet.
#include <gtest/gtest.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/feed/FileFollower.h"
#include "app/feed/InputError.h"
#include "app/platform/LoopWaiter.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kNoFifos =
    "Windows has no FIFOs nor /dev/zero: only standard input is read as a stream there";

std::string Line(const std::string& text) {
    return "{\"type\": 1, \"text\": \"" + text + "\"}\n";
}

class FileFollowerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("nelvara-follow-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        path = dir / "events.jsonl";
    }
    void TearDown() override {
        follower.reset();
        fs::remove_all(dir);
    }

    // Loads the file as the program does without --follow, and follows it from there.
    void LoadAndFollow(const std::string& text) {
        Write(text, std::ios::trunc);
        app::EventsFileReader::Position end;
        loaded = app::EventsFileReader::Read(path.string(), &end).size();
        follower.emplace(path.string(), end);
    }

    void Write(const std::string& text, std::ios::openmode mode = std::ios::app) const {
        WriteTo(path, text, mode);
    }
    static void WriteTo(const fs::path& file, const std::string& text,
                        std::ios::openmode mode = std::ios::app) {
        std::ofstream(file, std::ios::binary | mode) << text;
    }

    // "a b | error" for the texts and errors a poll found.
    std::string Poll() {
        const auto appended = follower->Poll();
        std::string seen;
        for (const auto& event : appended.events.ToEvents()) {
            seen += (seen.empty() ? "" : " ") + host::ToUTF8(event.text);
        }
        for (const auto& error : appended.errors) seen += " | " + error;
        return seen;
    }

    fs::path dir;
    fs::path path;
    std::size_t loaded = 0;
    std::optional<app::FileFollower> follower;
};

TEST_F(FileFollowerTest, LinesCountOnceTheirLineFeedArrives) {
    LoadAndFollow(Line("loaded"));
    EXPECT_EQ(loaded, 1u);
    EXPECT_EQ(Poll(), "");
    Write("{\"type\": 2, \"text\": \"a\"}\n{\"type\": 3, \"te");
    EXPECT_EQ(Poll(), "a");
    Write("xt\": \"b\"}");
    EXPECT_EQ(Poll(), "");
    Write("\r\n\n{\"type\": 1, \"text\": \"c\"}\n");
    EXPECT_EQ(Poll(), "b c");
}

TEST_F(FileFollowerTest, AMalformedLineIsReportedAsALoadErrorSkippedAndCounted) {
    LoadAndFollow(Line("loaded"));
    Write(Line("fine") + "{\"type\": \"x\", \"text\": \"bad\"}\n" + Line("after"));
    const std::string seen = Poll();
    // The file's third line; the same words and column as a load of it would give.
    const std::string prefix = "fine after | " + path.string() + ":3:";
    EXPECT_EQ(seen.substr(0, prefix.size()), prefix) << seen;
    EXPECT_EQ(follower->SkippedLines(), 1u);
    Write("{\"type\": \"x\", \"text\": \"bad\"}\n", std::ios::trunc);
    std::string loadError;
    try {
        app::EventsFileReader::Read(path.string());
    } catch (const std::exception& e) {
        loadError = e.what();
    }
    EXPECT_EQ(seen.substr(std::string("fine after | ").size()),
              loadError.replace(loadError.find(":1:"), 3, ":3:"));
}

// Followed from its start, a damaged file gives every good line, and a last line that has no
// line feed yet waits for it instead of being judged.
TEST_F(FileFollowerTest, AFileFollowedFromItsStartSkipsBadLinesAndHoldsItsLastOne) {
    Write(Line("one") + "not json\n" + Line("two") + "{\"type\": 2, \"text\": \"tail");
    follower.emplace(path.string());
    EXPECT_FALSE(follower->Waiting());
    const std::string seen = Poll();
    EXPECT_EQ(seen.substr(0, seen.find(" | ")), "one two");
    EXPECT_NE(seen.find(" | " + path.string() + ":2:"), std::string::npos) << seen;
    EXPECT_EQ(follower->SkippedLines(), 1u);
    Write("\"}\n");
    EXPECT_EQ(Poll(), "tail");
    EXPECT_EQ(follower->SkippedLines(), 1u);
}

// A line past the longest is named and skipped as soon as it has grown past it, before its line
// feed has come, and the rest of it is passed over; the lines after it are read and numbered.
TEST_F(FileFollowerTest, ALineLongerThanTheLongestIsNamedAndPassedOver) {
    constexpr std::size_t kLongest = app::EventsFileReader::kLongestLine;
    LoadAndFollow(Line("loaded"));
    Write(Line("before") + "{\"type\": 1, \"text\": \"" + std::string(kLongest, 'x'));
    const std::string tooLong =
        path.string() + ":3: line longer than " + std::to_string(kLongest) + " bytes";
    EXPECT_EQ(Poll(), "before | " + tooLong);
    EXPECT_EQ(follower->SkippedLines(), 1u);
    Write(std::string(1000, 'x') + "\"}\n" + Line("after"));
    EXPECT_EQ(Poll(), "after");
    Write("{\"type\": \"x\", \"text\": \"bad\"}\n");
    EXPECT_NE(Poll().find(path.string() + ":5:"), std::string::npos);
    // A line of the longest length itself is read.
    const std::string text(kLongest - std::string("{\"type\": 1, \"text\": \"\"}").size(), 'y');
    Write("{\"type\": 1, \"text\": \"" + text + "\"}\n");
    EXPECT_EQ(Poll(), text);
    EXPECT_EQ(follower->SkippedLines(), 2u);
}

TEST_F(FileFollowerTest, TruncationAndRewritesAreReadFromTheStart) {
    LoadAndFollow(Line("loaded"));
    Write(Line("one") + Line("two"));
    EXPECT_EQ(Poll(), "one two");
    Write(Line("cut"), std::ios::trunc);
    EXPECT_EQ(Poll(), "cut");
    // Rewritten in place between two polls, longer than before: the same file, other bytes.
    Write(Line("rewritten from the start, and longer"), std::ios::trunc);
    EXPECT_EQ(Poll(), "rewritten from the start, and longer");
}

TEST_F(FileFollowerTest, AFileNotThereYetIsWaitedForAndReadFromItsStart) {
    follower.emplace(path.string());
    EXPECT_TRUE(follower->Waiting());
    EXPECT_EQ(Poll(), "");
    Write(Line("first") + Line("second"));
    EXPECT_EQ(Poll(), "first second");
    EXPECT_FALSE(follower->Waiting());
}

// A logger's rotation: the file renamed, the logger still writing the old one until it reopens
// its file, the new one created meanwhile. Every line appears once; the old file is let go once
// it has been quiet.
TEST_F(FileFollowerTest, ARenamedFileIsReadUntilQuietWhileTheNewOneIsRead) {
    LoadAndFollow(Line("loaded"));
    Write(Line("before"));
    const fs::path rotated = dir / "events.jsonl.1";
    fs::rename(path, rotated);
    WriteTo(rotated, Line("old after rename"));
    EXPECT_EQ(Poll(), "before old after rename");
    EXPECT_TRUE(follower->Waiting());
    // The old file keeps a poll due of its own, to let it go when it has been quiet.
    ASSERT_TRUE(follower->NextPoll());
    EXPECT_LE(*follower->NextPoll(), app::FileFollower::Clock::now() + app::FileFollower::kQuiet);

    Write(Line("new"));
    WriteTo(rotated, Line("old again"));
    EXPECT_EQ(Poll(), "old again new");
    EXPECT_EQ(Poll(), "");

    std::this_thread::sleep_for(app::FileFollower::kQuiet + 100ms);
    EXPECT_EQ(Poll(), "");
    WriteTo(rotated, Line("too late"));
    Write(Line("new again"));
    EXPECT_EQ(Poll(), "new again");
}

TEST_F(FileFollowerTest, AFileRenamedAwayAndBackGoesOnWhereItWas) {
    LoadAndFollow(Line("loaded"));
    const fs::path away = dir / "away.jsonl";
    fs::rename(path, away);
    WriteTo(away, Line("while away"));
    EXPECT_EQ(Poll(), "while away");
    fs::rename(away, path);
    Write(Line("back"));
    EXPECT_EQ(Poll(), "back");
    EXPECT_FALSE(follower->Waiting());
}

#ifndef _WIN32
// A new file renamed over the followed one, which the follower holds open (and must not keep
// from being replaced): what the old file got since the last poll, its unfinished last line too
// once it is let go, and the new file from its start. Windows lets no file that is open be
// replaced so, however it is shared; a log there is rotated by renaming it away, as above.
TEST_F(FileFollowerTest, AReplacedFileIsDrainedAndTheNewOneReadFromItsStart) {
    LoadAndFollow(Line("loaded"));
    Write(Line("old, not yet polled") + "{\"type\": 1, \"text\": \"end\"}");
    const fs::path incoming = dir / "incoming.jsonl";
    WriteTo(incoming, Line("replacement"));
    fs::rename(incoming, path);
    EXPECT_EQ(Poll(), "old, not yet polled replacement");
    std::this_thread::sleep_for(app::FileFollower::kQuiet + 100ms);
    EXPECT_EQ(Poll(), "end");
    // Let go: where changes are notified, nothing is due any more.
    if (follower->ChangeDescriptor()) {
        EXPECT_FALSE(follower->NextPoll());
    }
    Write(Line("appended to the new one"));
    EXPECT_EQ(Poll(), "appended to the new one");
}

// Where the system notifies, a change makes the follower due at once, and an idle file needs no
// poll at all.
TEST_F(FileFollowerTest, ChangesAreNotifiedAndAnIdleFileIsNotPolled) {
    LoadAndFollow(Line("loaded"));
    ASSERT_TRUE(follower->ChangeDescriptor());
    Poll();
    const auto now = app::FileFollower::Clock::now();
    EXPECT_FALSE(follower->NextPoll());
    EXPECT_FALSE(follower->PollDue(now));
    Write(Line("appended"));
    EXPECT_TRUE(follower->PollDue(now));
    EXPECT_EQ(Poll(), "appended");
    EXPECT_FALSE(follower->PollDue(now));

    // The name's creation after a removal is seen through the folder.
    fs::remove(path);
    EXPECT_TRUE(follower->PollDue(now));
    Poll();
    Write(Line("created"));
    EXPECT_TRUE(follower->PollDue(now));
    EXPECT_EQ(Poll(), "created");
}

#else
// Nothing notifies here: the file is polled once a second.
TEST_F(FileFollowerTest, WithoutNotificationTheFileIsPolledOnceASecond) {
    LoadAndFollow(Line("loaded"));
    EXPECT_FALSE(follower->ChangeDescriptor());
    Poll();
    const auto polled = app::FileFollower::Clock::now();
    ASSERT_TRUE(follower->NextPoll());
    EXPECT_GT(*follower->NextPoll(), polled + 900ms);
    EXPECT_LE(*follower->NextPoll(), polled + 1s);
    EXPECT_FALSE(follower->PollDue(polled));
    EXPECT_TRUE(follower->PollDue(polled + 1s));
}
#endif

// A FIFO is read as its writers write, line by line, with no end of its own: when one writer
// closes it the next may come, and a line left unfinished waits for its line feed.
TEST_F(FileFollowerTest, AFifoIsReadAsItArrivesFromOneWriterAfterAnother) {
#ifdef _WIN32
    GTEST_SKIP() << kNoFifos;
#else
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    ASSERT_TRUE(app::FileFollower::ArrivesAsStream(path.string()));
    // Opened with no writer yet: the follower does not wait for one.
    follower.emplace(path.string());
    EXPECT_FALSE(follower->Waiting());
    ASSERT_TRUE(follower->ChangeDescriptor());
    EXPECT_FALSE(follower->NextPoll());
    EXPECT_FALSE(follower->PollDue(app::FileFollower::Clock::now()));
    EXPECT_EQ(Poll(), "");

    std::thread writer([this] {
        std::ofstream fifo(path, std::ios::binary);
        for (const char* text : {"one", "two", "three"}) {
            fifo << Line(text) << std::flush;
            std::this_thread::sleep_for(150ms);
        }
        fifo << "{\"type\": 2, \"text\": \"unfin" << std::flush;
    });
    std::string seen;
    const auto until = std::chrono::steady_clock::now() + 5s;
    // Waited for as the program's loop waits: on the descriptor, or until the next poll.
    app::LoopWaiter waiter;
    while (seen != "one two three" && std::chrono::steady_clock::now() < until) {
        auto due = app::FileFollower::Clock::now() + 100ms;
        if (const auto poll = follower->NextPoll()) due = std::min(due, *poll);
        waiter.Wait(follower->ChangeDescriptor(), due);
        if (!follower->PollDue(app::FileFollower::Clock::now())) continue;
        const std::string got = Poll();
        if (!got.empty()) seen += (seen.empty() ? "" : " ") + got;
    }
    writer.join();
    EXPECT_EQ(seen, "one two three");
    EXPECT_EQ(Poll(), "");
    // The first writer has gone: the FIFO neither ends nor stays due, and the next one is read.
    EXPECT_FALSE(follower->Ended());
    EXPECT_FALSE(follower->PollDue(app::FileFollower::Clock::now()));
    WriteTo(path, "ished\"}\n" + Line("second writer"));
    EXPECT_TRUE(follower->PollDue(app::FileFollower::Clock::now()));
    EXPECT_EQ(Poll(), "unfinished second writer");
#endif
}

// A device cannot be followed; a directory is named as such.
TEST_F(FileFollowerTest, WhatCannotBeFollowedIsRefused) {
#ifdef _WIN32
    GTEST_SKIP() << kNoFifos;
#else
    EXPECT_THROW(app::FileFollower::CheckFollowable("/dev/zero"), app::InputError);
    EXPECT_THROW(app::FileFollower::CheckFollowable(dir.string()), app::InputError);
    EXPECT_NO_THROW(app::FileFollower::CheckFollowable(path.string()));
    EXPECT_NO_THROW(app::FileFollower::CheckFollowable("-"));
#endif
}

}  // namespace
