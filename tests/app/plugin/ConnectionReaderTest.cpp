// One connection's bytes, in whatever pieces they come: the events of its complete lines in
// order, and its faults named as the events file's are.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/plugin/ConnectionReader.h"
#include "host/core/UString.h"

namespace {

struct Result {
    std::vector<std::string> texts;
    std::vector<std::string> problems;
};

// stream fed in pieces of the sizes pieces gives, then ended.
template <typename Pieces>
Result Read(const std::string& stream, Pieces pieces) {
    app::ConnectionReader reader("sock#3");
    host::EventBatch events;
    Result result;
    for (std::size_t at = 0; at < stream.size();) {
        const std::size_t size = std::min<std::size_t>(pieces(), stream.size() - at);
        reader.Feed(std::string_view(stream).substr(at, size), events, result.problems);
        at += size;
    }
    reader.End("the connection closed", result.problems);
    for (const auto& event : events.ToEvents()) result.texts.push_back(host::ToUTF8(event.text));
    return result;
}

const std::string kLong(app::ConnectionReader::kLongestLine + 10, 'x');

const std::string kStream =
    "{\"type\":1,\"text\":\"one\"}\n"
    "garbage\n"
    "\r\n"
    "{\"type\":2,\"text\":\"two\",\"details\":\"d\"}\r\n"
    "{\"type\":1,\"text\":\"bad \xc3(\"}\n"
    "{\"text\":\"" +
    kLong +
    "\"}\n"
    "{\"type\":3,\"text\":\"three\"}\n"
    "{\"type\":1,\"text\":\"unfini";

// Whatever the pieces, the same events and the same messages, each naming its line.
TEST(ConnectionReaderTest, PiecesOfAnySizeReadAsOneStream) {
    const std::vector<std::string> texts = {"one", "two", "three"};
    const std::vector<std::string> problems = {
        "sock#3:2:1: malformed JSON: syntax error while parsing value - invalid literal",
        "sock#3:5:23: invalid UTF-8 sequence",
        "sock#3:6: a line longer than 1048576 bytes; skipped up to its line feed",
        "sock#3:8: the connection closed in the middle of a line; the line is dropped",
    };
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> any(1, 200000);
    const std::vector<std::pair<const char*, std::function<std::size_t()>>> ways = {
        {"whole", [] { return std::size_t(1) << 30; }},
        {"7", [] { return std::size_t(7); }},
        {"65536", [] { return std::size_t(65536); }},
        {"random", [&] { return any(random); }},
    };
    for (const auto& [name, pieces] : ways) {
        SCOPED_TRACE(name);
        const Result result = Read(kStream, pieces);
        EXPECT_EQ(result.texts, texts);
        EXPECT_EQ(result.problems, problems);
    }
}

// Byte by byte through the short lines: the same as whole.
TEST(ConnectionReaderTest, ByteByByteLinesAreWhole) {
    const std::string stream = "{\"type\":1,\"text\":\"a\"}\nbad\n{\"type\":1,\"text\":\"b\"}\n";
    const Result result = Read(stream, [] { return std::size_t(1); });
    EXPECT_EQ(result.texts, (std::vector<std::string>{"a", "b"}));
    ASSERT_EQ(result.problems.size(), 1u);
    EXPECT_EQ(result.problems[0].substr(0, 9), "sock#3:2:");
}

// An over-long line is never held whole, however it arrives, and the line after it counts on.
TEST(ConnectionReaderTest, AnOverlongLineIsSkippedUpToItsLineFeed) {
    app::ConnectionReader reader("s#1");
    host::EventBatch events;
    std::vector<std::string> problems;
    const std::string piece(64 * 1024, 'y');
    for (int k = 0; k < 64; ++k) reader.Feed(piece, events, problems);  // 4 MiB, no line feed
    reader.Feed("tail\n{\"type\":1,\"text\":\"after\"}\n", events, problems);
    reader.End("the connection closed", problems);
    ASSERT_EQ(events.Size(), 1u);
    EXPECT_EQ(host::ToUTF8(events.ToEvents()[0].text), "after");
    EXPECT_EQ(problems,
              (std::vector<std::string>{
                  "s#1:1: a line longer than 1048576 bytes; skipped up to its line feed"}));
    EXPECT_EQ(reader.Lines(), 2u);
}

}  // namespace
