#include "list/FormatEventTime.h"

#include <boost/date_time/posix_time/posix_time_io.hpp>
#include <cstring>
#include <locale>
#include <sstream>
#include <string>

namespace Nelvara {
namespace {

// Some C runtimes (Windows') write no date for a year before this one.
constexpr int kFirstYearAllRuntimesWrite = 1900;
// The Gregorian calendar repeats itself every 400 years, weekdays and leap days included.
constexpr int kCalendarCycle = 400;

std::string WriteTime(const boost::posix_time::ptime& time) {
    std::ostringstream stream(std::ios_base::out);
    if (!time.is_not_a_date_time()) {
        // The locale that receives the facet owns it (reference count 0) and deletes it.
        auto* facet = new boost::posix_time::time_facet();
        facet->format("%x %X");
        stream.exceptions(std::ios_base::failbit);
        stream.imbue(std::locale(std::locale(), facet));
        stream << time;
    }
    return stream.str();
}

// The text of an early time written as the same moment whole cycles later, with its own year put
// back; two-digit years are the same in both.
std::string WriteEarlyTime(const boost::posix_time::ptime& time) {
    const int year = time.date().year();
    int cycles = 0;
    while (year + cycles * kCalendarCycle < kFirstYearAllRuntimesWrite) ++cycles;
    const boost::posix_time::ptime later(
        boost::gregorian::date(static_cast<unsigned short>(year + cycles * kCalendarCycle),
                               time.date().month(), time.date().day()),
        time.time_of_day());
    std::string text = WriteTime(later);
    const std::string laterYear = std::to_string(year + cycles * kCalendarCycle);
    const std::string ownYear = std::to_string(year);
    for (std::size_t at; (at = text.find(laterYear)) != std::string::npos;) {
        text.replace(at, laterYear.size(), ownYear);
    }
    return text;
}

}  // namespace

UString FormatEventTime(const boost::posix_time::ptime& time) {
    std::string text = WriteTime(time);
    // Where the runtime wrote no date for an early year, the text is shorter than the one made
    // from a later cycle, which then stands in for it.
    if (!time.is_special() && time.date().year() < kFirstYearAllRuntimesWrite) {
        std::string early = WriteEarlyTime(time);
        if (text.size() < early.size()) text = std::move(early);
    }
    return AsciiToUTF16(text.c_str(), std::strlen(text.c_str()));
}

}  // namespace Nelvara
