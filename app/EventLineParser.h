#pragma once

#include <boost/date_time/posix_time/ptime.hpp>
#include <optional>
#include <string_view>

#include "host/events/SDKErrors.h"

namespace app {

// One event as a plug-in reports it: the record, and whether its line gave a time. An event
// without one is stamped when it is reported, as the host does for a live report.
struct ReportedEvent {
    SDKErrors::Event event;
    bool hasTime = false;
};

// Reads one JSON object line into an event: {"type": 3, "time": "2024-12-31T23:59:07.999999",
// "text": "...", "details": "..."}. The strings are decoded here rather than by the JSON library,
// so that an escaped lone surrogate stays in the text as that UTF-16 unit. Unknown fields are
// ignored. Throws InputError saying what is wrong, without naming the file.
class EventLineParser {
public:
    static ReportedEvent Parse(std::string_view line);

    // "2024-12-31T23:59:07.5", "not-a-date-time", "+infinity" or "-infinity"; nullopt otherwise.
    static std::optional<boost::posix_time::ptime> ParseTime(std::string_view text);
};

}  // namespace app
