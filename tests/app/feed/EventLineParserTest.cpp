// The time field as the events file gives it: local times, and times with the zone loggers
// write, read by the one time reader both line parsers share.
#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <string>

#include "app/feed/EventLineParser.h"

namespace app {
namespace {

using boost::posix_time::ptime;
using boost::posix_time::time_from_string;

// Written with different zones, the same moment is the same local time, whatever the process's
// time zone; the moments here are far from any change of summer time.
TEST(EventLineParserTest, TimesWithAZoneNameTheSameMomentAlike) {
    const char* const sameMoments[][2] = {
        {"2024-06-01T12:00:00Z", "2024-06-01T14:00:00+02:00"},
        {"2024-06-01T12:00:00Z", "2024-06-01T06:30:00-0530"},
        {"2024-06-01T12:00:00Z", "2024-06-01T12:00:00+00:00"},
        {"2024-06-01T12:00:00Z", "2024-06-01T12:00:00-0000"},
        {"2024-06-01T23:30:00.25-01:00", "2024-06-02T00:30:00.25Z"},
        {"2024-01-01T00:30:00+01:00", "2023-12-31T23:30:00Z"},
    };
    for (const auto& pair : sameMoments) {
        const auto a = EventLineParser::ParseTime(pair[0]);
        const auto b = EventLineParser::ParseTime(pair[1]);
        ASSERT_TRUE(a && b) << pair[0] << " " << pair[1];
        EXPECT_EQ(*a, *b) << pair[0] << " " << pair[1];
    }
    // A zone moves the time by its offset; the fraction stays.
    const auto utc = EventLineParser::ParseTime("2024-06-01T12:00:00.123456Z");
    const auto east = EventLineParser::ParseTime("2024-06-01T12:00:00.123456+02:00");
    ASSERT_TRUE(utc && east);
    EXPECT_EQ(*utc - *east, boost::posix_time::hours(2));
    EXPECT_EQ(utc->time_of_day().fractional_seconds(), 123456);
    // Without a zone the time is local already and is kept as written.
    EXPECT_EQ(EventLineParser::ParseTime("2024-06-01T12:00:00.5"),
              time_from_string("2024-06-01 12:00:00.5"));
}

TEST(EventLineParserTest, EveryOtherEndOfATimeIsRefused) {
    const char* const refused[] = {
        "2024-06-01T12:00:00z",
        "2024-06-01T12:00:00 Z",
        "2024-06-01T12:00:00ZZ",
        "2024-06-01T12:00:00+02",
        "2024-06-01T12:00:00+2:00",
        "2024-06-01T12:00:00+02:0",
        "2024-06-01T12:00:00+0200Z",
        "2024-06-01T12:00:00+24:00",
        "2024-06-01T12:00:00+02:60",
        "2024-06-01T12:00:00+02-00",
        "2024-06-01T12:00:00.Z",
        "2024-06-01T12:00:00.5+",
        "2024-06-01T12:00:00 +02:00",
        "2024-06-01T12:00Z",
        "2024-06-01Z",
        "2024-06-01T12:00:00UTC",
        "2024-06-01T12:00:00+02:00:00",
    };
    for (const char* text : refused) EXPECT_FALSE(EventLineParser::ParseTime(text)) << text;
}

// A zone that takes the moment past the calendar's last day (whatever the process's zone does
// to it) cannot be kept: the time is refused, not wrapped.
TEST(EventLineParserTest, AZoneAtTheCalendarsEdgeIsRefusedNotWrapped) {
    EXPECT_FALSE(EventLineParser::ParseTime("9999-12-31T23:59:59-23:59"));
    EXPECT_TRUE(EventLineParser::ParseTime("9999-12-31T23:59:59"));
}

}  // namespace
}  // namespace app
