#pragma once

#include <boost/date_time/posix_time/ptime.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "app/feed/InputError.h"
#include "host/events/SDKErrors.h"

namespace app {

// What is wrong with one event line and, where it is at one place, the 1-based byte column of
// the line there (0 when it is not).
class EventLineError : public InputError {
public:
    EventLineError(const std::string& problem, std::size_t column)
        : InputError(column ? "column " + std::to_string(column) + ": " + problem : problem),
          problem(problem),
          column(column) {}

    const std::string& Problem() const noexcept { return problem; }
    std::size_t Column() const noexcept { return column; }

private:
    std::string problem;
    std::size_t column;
};

// One event as a plug-in reports it: the record, and whether its line gave a time. An event
// without one is stamped when it is reported, as the host does for a live report.
struct ReportedEvent {
    SDKErrors::Event event;
    bool hasTime = false;
};

// Reads one JSON object line into an event: {"type": 3, "time": "2024-12-31T23:59:07.999999",
// "text": "...", "details": "..."}. The strings are decoded here rather than by the JSON library,
// so that an escaped lone surrogate stays in the text as that UTF-16 unit. Unknown fields are
// ignored; of a field given twice the last counts. Throws EventLineError saying what is wrong
// and where in the line, without naming the file.
class EventLineParser {
public:
    static ReportedEvent Parse(std::string_view line);

    // "2024-12-31T23:59:07.5", "not-a-date-time", "+infinity" or "-infinity"; nullopt otherwise.
    // A time may end with its zone as loggers write it, "Z" (UTC) or an offset from UTC
    // ("+02:00", "-0530"): it is then given in the local time of the process's time zone.
    static std::optional<boost::posix_time::ptime> ParseTime(std::string_view text);
};

}  // namespace app
