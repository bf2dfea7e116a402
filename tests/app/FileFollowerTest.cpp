// Following an events file as a program appends to it, cuts it and replaces it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/FileFollower.h"

namespace {

namespace fs = std::filesystem;

class FileFollowerTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = fs::temp_directory_path() /
               ("nelvara-follow-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".jsonl");
        Write("{\"type\": 1, \"text\": \"loaded\"}\n", std::ios::trunc);
        app::EventsFileReader::Position end;
        loaded = app::EventsFileReader::Read(path.string(), &end).size();
        follower.emplace(path.string(), end);
    }
    void TearDown() override { fs::remove(path); }

    void Write(const std::string& text, std::ios::openmode mode = std::ios::app) {
        std::ofstream(path, std::ios::binary | mode) << text;
    }

    // "a b | error" for the texts and errors a poll found.
    std::string Poll() {
        const auto appended = follower->Poll();
        std::string seen;
        for (const auto& event : appended.events) {
            seen += (seen.empty() ? "" : " ") + host::ToUTF8(event.text);
        }
        for (const auto& error : appended.errors) seen += " | " + error;
        return seen;
    }

    fs::path path;
    std::size_t loaded = 0;
    std::optional<app::FileFollower> follower;
};

TEST_F(FileFollowerTest, LinesCountOnceTheirLineFeedArrives) {
    EXPECT_EQ(loaded, 1u);
    EXPECT_EQ(Poll(), "");
    Write("{\"type\": 2, \"text\": \"a\"}\n{\"type\": 3, \"te");
    EXPECT_EQ(Poll(), "a");
    Write("xt\": \"b\"}");
    EXPECT_EQ(Poll(), "");
    Write("\r\n\n{\"type\": 1, \"text\": \"c\"}\n");
    EXPECT_EQ(Poll(), "b c");
}

TEST_F(FileFollowerTest, AMalformedLineIsReportedAsALoadErrorAndSkipped) {
    Write(
        "{\"type\": 1, \"text\": \"fine\"}\n{\"type\": \"x\", \"text\": \"bad\"}\n"
        "{\"type\": 1, \"text\": \"after\"}\n");
    const std::string seen = Poll();
    // The file's third line; the same words and column as a load of it would give.
    const std::string prefix = "fine after | " + path.string() + ":3:";
    EXPECT_EQ(seen.substr(0, prefix.size()), prefix) << seen;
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

TEST_F(FileFollowerTest, TruncationAndReplacementAreReadFromTheStart) {
    Write("{\"type\": 1, \"text\": \"one\"}\n{\"type\": 1, \"text\": \"two\"}\n");
    EXPECT_EQ(Poll(), "one two");
    Write("{\"type\": 2, \"text\": \"cut\"}\n", std::ios::trunc);
    EXPECT_EQ(Poll(), "cut");
    // Rewritten in place between two polls, longer than before: the same file, other bytes.
    Write("{\"type\": 2, \"text\": \"rewritten from the start, and longer\"}\n", std::ios::trunc);
    EXPECT_EQ(Poll(), "rewritten from the start, and longer");

    // A log rotated away: nothing while the name is free, then the new file from its start.
    const fs::path old = path.string() + ".1";
    fs::rename(path, old);
    EXPECT_EQ(Poll(), "");
    Write("{\"type\": 3, \"text\": \"new file, longer than the old one was\"}\n", std::ios::trunc);
    EXPECT_EQ(Poll(), "new file, longer than the old one was");
    fs::remove(old);
}

}  // namespace
