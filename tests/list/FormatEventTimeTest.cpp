#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <locale>
#include <ostream>

#include "list/FormatEventTime.h"

namespace {

using boost::gregorian::date;
using boost::posix_time::ptime;
using boost::posix_time::time_duration;

// Runs a body under a global locale, restoring the classic one afterwards.
class GlobalLocale {
public:
    explicit GlobalLocale(const std::locale& locale) : previous(std::locale::global(locale)) {}
    ~GlobalLocale() { std::locale::global(previous); }

private:
    std::locale previous;
};

struct TimeCase {
    const char* name;
    ptime time;
    const char16_t* text;
};

// Test names carry the case's name, not its bytes, so they are the same on every build.
void PrintTo(const TimeCase& c, std::ostream* os) {
    *os << c.name;
}

class FormatEventTimeClassicTest : public ::testing::TestWithParam<TimeCase> {};

TEST_P(FormatEventTimeClassicTest, GivesTheLocalesDateAndTime) {
    GlobalLocale classic(std::locale::classic());
    EXPECT_EQ(Nelvara::FormatEventTime(GetParam().time), UString(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatEventTimeClassicTest,
    ::testing::Values(
        // Microseconds are dropped, not rounded into the next second.
        TimeCase{"LastMoment", ptime(date(2024, 12, 31), time_duration(23, 59, 7, 999999)),
                 u"12/31/24 23:59:07"},
        TimeCase{"Midnight", ptime(date(2025, 1, 1)), u"01/01/25 00:00:00"},
        TimeCase{"NotADateTime", ptime(boost::date_time::not_a_date_time), u""},
        TimeCase{"PlusInfinity", ptime(boost::date_time::pos_infin), u"+infinity"},
        TimeCase{"MinusInfinity", ptime(boost::date_time::neg_infin), u"-infinity"},
        // Early years have their full date on every platform, whatever its C runtime writes.
        TimeCase{"EarliestDay", ptime(date(1400, 1, 1)), u"01/01/00 00:00:00"},
        TimeCase{"LastDayBefore1900", ptime(date(1899, 12, 31), time_duration(23, 59, 59)),
                 u"12/31/99 23:59:59"},
        TimeCase{"LeapDayOf1600", ptime(date(1600, 2, 29), time_duration(6, 5, 4)),
                 u"02/29/00 06:05:04"}),
    [](const auto& info) { return std::string(info.param.name); });

// A locale whose "%x %X" has non-ASCII text must come out as the right UTF-16 text, and the
// locale in force at each call decides it.
TEST(FormatEventTimeTest, FollowsTheGlobalLocaleAtEachCall) {
    std::locale japanese;
    try {
        japanese = std::locale("ja_JP.UTF-8");
    } catch (const std::runtime_error&) {
        GTEST_SKIP() << "the ja_JP.UTF-8 locale is not available (not installed, or a C++ library "
                        "that knows only \"C\")";
    }
    const ptime time(date(2024, 12, 31), time_duration(23, 59, 7));
    UString japaneseText;
    {
        GlobalLocale scope(japanese);
        japaneseText = Nelvara::FormatEventTime(time);
    }
    EXPECT_EQ(japaneseText, u"2024年12月31日 23時59分07秒");
    GlobalLocale classic(std::locale::classic());
    EXPECT_EQ(Nelvara::FormatEventTime(time), u"12/31/24 23:59:07");
}

}  // namespace
