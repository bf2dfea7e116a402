/*
 * Finds the lines in a buffer filled block by block. Want limits the next read, then Split lists
 * the complete lines or Lines gives them as one run. Both return the offset from which bytes must
 * be carried over as held, and share the caller's overlong flag between blocks.
 */
#include "app/feed/BlockLineSplitter.h"

#include <algorithm>
#include <cstring>

#include "app/feed/EventsFileReader.h"

namespace app {

std::size_t BlockLineSplitter::Want(std::size_t held, bool overlong, std::size_t chunk) {
    if (overlong) return chunk;
    // With a longest line of 100 and 40 bytes held, 61 may be read. The test for a larger held
    // keeps the unsigned subtraction from wrapping.
    const std::size_t room =
        held > EventsFileReader::kLongestLine ? 0 : EventsFileReader::kLongestLine + 1 - held;
    return std::min(chunk, room);
}

std::size_t BlockLineSplitter::Split(const char* data, std::size_t held, std::size_t end,
                                     bool& overlong, std::vector<std::string_view>& lines) {
    std::size_t start = 0;
    // The carried bytes hold no line feed: the search starts at the new ones.
    std::size_t search = held;
    if (overlong) {
        const void* feed = std::memchr(data + search, '\n', end - search);
        // Still inside the overlong line: returning end leaves nothing to carry.
        if (!feed) return end;
        overlong = false;
        start = search = static_cast<std::size_t>(static_cast<const char*>(feed) - data) + 1;
    }
    while (const void* found = std::memchr(data + search, '\n', end - search)) {
        const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - data);
        // The views point into data, so they last only as long as the buffer is unchanged.
        lines.emplace_back(data + start, at - start);
        start = search = at + 1;
    }
    return start;
}

std::size_t BlockLineSplitter::Lines(const char* data, std::size_t held, std::size_t end,
                                     bool& overlong, std::size_t& first) {
    first = 0;
    if (overlong) {
        const void* feed = std::memchr(data + held, '\n', end - held);
        if (!feed) return first = end;
        overlong = false;
        first = static_cast<std::size_t>(static_cast<const char*>(feed) - data) + 1;
    }
    // Only the last line feed is looked for, and not among the carried bytes, which hold none.
    const std::size_t search = std::max(first, held);
    const std::size_t last = std::string_view(data + search, end - search).rfind('\n');
    return last == std::string_view::npos ? first : search + last + 1;
}

}  // namespace app
