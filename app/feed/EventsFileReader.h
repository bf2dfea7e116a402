#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/feed/InputError.h"
#include "host/events/EventBatch.h"
#include "host/events/SDKErrors.h"

namespace app {

// Reads an events file ("-" for standard input), one JSON object a line, streaming it line by
// line. A UTF-8 byte-order mark at the start is skipped, CRLF line ends are taken, and blank
// lines are skipped; UTF-16 text is refused by name. Events without a time are stamped with the
// local time of the read. Throws InputError naming the file, the line and, where the fault is
// at one place, the byte column of the first bad record ("events.jsonl:3:17: ..."); a lenient
// read skips each malformed line instead and tells its message, in the same form. A file that
// is not UTF-8 at all, or cannot be read, fails either way.
class EventsFileReader {
public:
    // Where a read stopped: the bytes and the lines taken, for a reader that goes on from there.
    struct Position {
        std::uint64_t offset = 0;
        std::size_t lines = 0;
    };

    // Takes the message of a malformed line that a lenient read skipped; the lines are told in
    // file order.
    using SkipLine = std::function<void(const std::string& message)>;

    // Reads strictly without skip, leniently with it.
    static std::vector<SDKErrors::Event> Read(const std::string& path, Position* end = nullptr,
                                              const SkipLine& skip = {});
    // The same events as one batch, ready to hand to the event buffer without a copy.
    static host::EventBatch ReadBatch(const std::string& path, Position* end = nullptr,
                                      const SkipLine& skip = {});
    // Lines of a file from line first + 1 on, each without its line feed and followed in memory
    // by QuickEventLineParser::kPadding readable bytes: their events in order. A malformed line
    // is left out and handed to skip, with the message Read would throw for it.
    static host::EventBatch ReadLines(const std::string& path, std::size_t first,
                                      const std::vector<std::string_view>& lines,
                                      const std::function<void(const InputError&)>& skip);
    // How messages name the file.
    static std::string DisplayName(const std::string& path);

    // The longest line read, its line feed not counted. A longer one is a malformed line, named
    // as "events.jsonl:3: line longer than 67108864 bytes", and is never held whole.
    static constexpr std::size_t kLongestLine = std::size_t{64} << 20;
    // The message for line number of path when it is longer than kLongestLine.
    static std::string TooLongLine(const std::string& path, std::size_t number);
};

}  // namespace app
