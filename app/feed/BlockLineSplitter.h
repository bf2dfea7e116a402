#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace app {

// The lines of a file or stream read block by block, for the events-file reader and the file
// follower alike: a line that runs past a block is carried into the next, and the rest of a line
// too long to read is passed over up to its line feed, so that no more than the longest line
// is ever held.
class BlockLineSplitter {
public:
    // A file is read in blocks of this size, its lines found in each block with memchr.
    static constexpr std::size_t kBlock = std::size_t{8} << 20;

    // How much to read after held carried bytes, at most chunk: a line one byte past the longest
    // is refused, so it needs no more room than that; while passing over an overlong line,
    // a whole chunk.
    static std::size_t Want(std::size_t held, bool overlong, std::size_t chunk = kBlock);

    // The complete lines of data[0, end) appended to lines, their line feeds left out; the first
    // held bytes (carried from the last block) hold no line feed. With overlong the bytes up to
    // the first line feed are passed over first, and overlong is cleared once it is found.
    // Returns where the unfinished line starts: end when there is none.
    static std::size_t Split(const char* data, std::size_t held, std::size_t end, bool& overlong,
                             std::vector<std::string_view>& lines);
    // The same lines as one run of bytes, for a reader that walks them itself: they start at
    // first and each ends with its line feed, up to where the unfinished line starts, which is
    // returned (end when there is none).
    static std::size_t Lines(const char* data, std::size_t held, std::size_t end, bool& overlong,
                             std::size_t& first);
};

}  // namespace app
