#pragma once

#include <string>
#include <vector>

#include "host/events/SDKErrors.h"

namespace app {

// Reads an events file ("-" for standard input), one JSON object a line, streaming it line by
// line. A UTF-8 byte-order mark at the start is skipped, CRLF line ends are taken, and blank
// lines are skipped; UTF-16 text is refused by name. Events without a time are stamped with the
// local time of the read. Throws InputError naming the file, the line and, where the fault is
// at one place, the byte column of the first bad record ("events.jsonl:3:17: ...").
class EventsFileReader {
public:
    static std::vector<SDKErrors::Event> Read(const std::string& path);
    // How messages name the file.
    static std::string DisplayName(const std::string& path);
};

}  // namespace app
