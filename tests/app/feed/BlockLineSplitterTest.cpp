// The lines of a block, as the events-file reader and the follower both find them.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/feed/BlockLineSplitter.h"
#include "app/feed/EventsFileReader.h"

namespace {

using app::BlockLineSplitter;

// Runs each case through Split, which lists the lines, and Lines, which only marks where their run
// begins and ends; both must agree on the unfinished line and the overlong state.
TEST(BlockLineSplitterTest, SplitsCompleteLinesAndPassesOverTheRestOfAnOverlongOne) {
    struct Case {
        const char* name;
        std::string data;
        std::size_t held;
        bool overlong;
        std::vector<std::string_view> lines;
        // Offset where the unfinished line begins, or the data's size when nothing is left to
        // carry over.
        std::size_t unfinished;
        bool overlongAfter;
    };
    const std::vector<Case> cases = {
        {"lines and an unfinished one", "a\nbc\n\nd", 0, false, {"a", "bc", ""}, 6, false},
        {"carried bytes start the first line", "abc\nd\n", 2, false, {"abc", "d"}, 6, false},
        {"no line feed", "abcd", 1, false, {}, 0, false},
        {"an overlong line's end", "xx\na\nb", 0, true, {"a"}, 5, false},
        {"an overlong line goes on", "xxxx", 0, true, {}, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string_view> lines;
        // Read and written by the call: in the fourth case it goes in true and comes back false.
        bool overlong = c.overlong;
        EXPECT_EQ(BlockLineSplitter::Split(c.data.data(), c.held, c.data.size(), overlong, lines),
                  c.unfinished);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(overlong, c.overlongAfter);

        // The same lines as one run of bytes, each with its line feed.
        overlong = c.overlong;
        // Beyond every case's data, so substr below throws if Lines leaves it unset.
        std::size_t first = 99;
        const std::size_t unfinished =
            BlockLineSplitter::Lines(c.data.data(), c.held, c.data.size(), overlong, first);
        EXPECT_EQ(unfinished, c.unfinished);
        EXPECT_EQ(overlong, c.overlongAfter);
        std::string joined;
        for (const std::string_view line : c.lines) (joined += line) += '\n';
        // For "xx\na\nb" the run goes from 3 to 5, "a\n", without the overlong line's end.
        EXPECT_EQ(c.data.substr(first, unfinished - first), joined);
    }
}

TEST(BlockLineSplitterTest, ReadsNoMoreThanTheLongestLineNeeds) {
    constexpr std::size_t kLongest = app::EventsFileReader::kLongestLine;
    EXPECT_EQ(BlockLineSplitter::Want(0, false), BlockLineSplitter::kBlock);
    // Ten bytes reach the longest length and one more holds its line feed. An overlong line keeps
    // nothing, so it gets a whole block; the last argument caps the answer, here 4 instead of 11.
    EXPECT_EQ(BlockLineSplitter::Want(kLongest - 10, false), 11u);
    EXPECT_EQ(BlockLineSplitter::Want(kLongest - 10, true), BlockLineSplitter::kBlock);
    EXPECT_EQ(BlockLineSplitter::Want(kLongest - 10, false, 4), 4u);
}

}  // namespace
