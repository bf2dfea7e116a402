#pragma once

#include <string>
#include <vector>

#include "host/events/SDKErrors.h"

namespace app {

// Reads an events file ("-" for standard input), one JSON object a line, streaming it line by
// line. Empty lines are skipped. Events without a time are stamped with the local time of the
// read. Throws InputError naming the file and the line of the first bad record.
class EventsFileReader {
public:
    static std::vector<SDKErrors::Event> Read(const std::string& path);
    // How messages name the file.
    static std::string DisplayName(const std::string& path);
};

}  // namespace app
