// The quick reading of event lines agrees with EventLineParser wherever it answers, and leaves
// every line that parser would treat otherwise to it.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "app/feed/EventLineParser.h"
#include "app/feed/QuickEventLineParser.h"

namespace app {
namespace {

// The line in a buffer with the padding the quick parser may read past its end.
class PaddedLine {
public:
    explicit PaddedLine(std::string_view line)
        : text(std::string(line) + std::string(QuickEventLineParser::kPadding, '}')) {}
    std::string_view View() const {
        return {text.data(), text.size() - QuickEventLineParser::kPadding};
    }

private:
    std::string text;
};

// Both parsers on line: whether the quick one answered, and, where it did, that the careful one
// reads the line alike, unit for unit.
bool AnswersAlike(std::string_view line) {
    QuickEventLineParser quick;
    const PaddedLine padded(line);
    ReportedEvent fast;
    if (!quick.TryParse(padded.View(), fast)) return false;
    ReportedEvent careful;
    try {
        careful = EventLineParser::Parse(line);
    } catch (const EventLineError& e) {
        ADD_FAILURE() << "the quick parser read a line the careful one rejects (" << e.what()
                      << "): " << line;
        return true;
    }
    EXPECT_EQ(fast.event.type, careful.event.type) << line;
    EXPECT_EQ(fast.hasTime, careful.hasTime) << line;
    if (fast.hasTime) {
        EXPECT_EQ(fast.event.time, careful.event.time) << line;
    }
    EXPECT_TRUE(fast.event.text == careful.event.text) << line;
    EXPECT_TRUE(fast.event.details == careful.event.details) << line;
    return true;
}

constexpr const char* kNoFastParser = "this build reads every line carefully (no simdjson)";

TEST(QuickEventLineParserTest, ReadsTheCommonLinesAsTheCarefulParserDoes) {
    if (!app::QuickEventLineParser::Available()) GTEST_SKIP() << kNoFastParser;
    const char* const lines[] = {
        R"({"type": 3, "time": "2024-12-31T23:59:07.999999", "text": "disk full", "details": "d"})",
        R"({"type":1,"text":"no time"})",
        R"(  {"text": "text first", "type": -2147483648}  )",
        R"({"type": 2147483647, "text": "line\nfeed \"quoted\" back\\slash \/ \b\f\r\t"})",
        R"({"type": 2, "text": "\u00e9t\u00C9 \ud83d\ude00 pair, \ud800 lone high, \udc00 lone low"})",
        "{\"type\": 2, \"text\": \"caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80\"}",
        R"({"type": 0, "time": "not-a-date-time", "text": ""})",
        R"({"type": 7, "time": "+infinity", "text": "x", "details": ""})",
        R"({"type": 1, "time": "2024-01-01T00:00:00Z", "text": "utc"})",
        R"({"type": 1, "time": "2024-06-01T12:00:00.25+02:00", "text": "east"})",
        R"({"type": 1, "time": "2024-06-01T12:00:00-0530", "text": "west"})",
    };
    for (const char* line : lines) EXPECT_TRUE(AnswersAlike(line)) << "not read quickly: " << line;
}

TEST(QuickEventLineParserTest, LeavesEveryOtherLineToTheCarefulParser) {
    const char* const lines[] = {
        R"({"type": 1, "text": "a", "extra": [1, 2]})",                // an unknown field
        R"({"type": 1, "text": "a", "text": "b"})",                    // a field twice
        R"({"typ\u0065": 1, "text": "a"})",                            // an escaped key
        R"({"type": 1})",                                              // no text
        R"({"text": "a"})",                                            // no type
        R"({"type": 2147483648, "text": "a"})",                        // beyond 32 bits
        R"({"type": 1.0, "text": "a"})",                               // not an integer
        R"({"type": "1", "text": "a"})",                               // a string for the type
        R"({"type": 1, "text": 5})",                                   // a number for the text
        R"({"type": 1, "time": "2024-02-30T00:00:00", "text": "a"})",  // no such day
        R"({"type": 1, "time": "2024-01-01T00:00:0\u0030", "text": "a"})",
        R"({"type": 1, "text": "a"} x)",                        // something after the object
        R"({"type": 1, "text": "a"}{"type": 2, "text": "b"})",  // two objects
        R"({"type": 1, "text": "a")",                           // no closing brace
        R"({"type": 1, "text": "a\q"})",                        // a bad escape
        R"({"type": 1, "text": "a\u12"})",                      // a short escape
        "{\"type\": 1, \"text\": \"a\tb\"}",                    // a control character
        "{\"type\": 1, \"text\": \"\xC3\x28\"}",                // invalid UTF-8
        "\xEF\xBB\xBF{\"type\": 1, \"text\": \"a\"}",           // a byte-order mark
        R"([{"type": 1, "text": "a"}])",                        // not an object
        R"({"type": 1, "text": "a",})",                         // a trailing comma
    };
    QuickEventLineParser quick;
    for (const char* line : lines) {
        const PaddedLine padded(line);
        ReportedEvent reported;
        EXPECT_FALSE(quick.TryParse(padded.View(), reported)) << line;
    }
}

// Every line one byte away from a common one, by deletion or by a byte that matters to JSON:
// wherever the quick parser still answers, the careful one agrees. The long plain texts put
// each such byte at every place of the runs of plain ASCII that are read several bytes at once.
TEST(QuickEventLineParserTest, AgreesOnEveryLineOneByteAway) {
    if (!app::QuickEventLineParser::Available()) GTEST_SKIP() << kNoFastParser;
    const std::string bases[] = {
        R"({"type": 3, "time": "2024-12-31T23:59:07.5", "text": "a\u00e9\n\ud800", "details": "d"})",
        R"({"type": 1, "text": "plain words of ASCII, long enough", "details": "0123456789abcdefghijkl"})",
    };
    static const char kBytes[] = "{}[]\":,\\ 09.eu\x01\x1F\x7F\x80\xC3\xA9\xFF";
    std::string bytes(kBytes, sizeof kBytes - 1);
    bytes += '\0';
    for (const std::string& base : bases) {
        int answered = 0;
        for (std::size_t i = 0; i < base.size(); ++i) {
            std::string deleted = base;
            deleted.erase(i, 1);
            answered += AnswersAlike(deleted);
            for (const char b : bytes) {
                std::string changed = base;
                changed[i] = b;
                answered += AnswersAlike(changed);
            }
        }
        // Many near lines are still ordinary events (a digit or a letter of a text changed).
        EXPECT_GT(answered, 50) << base;
    }
}

}  // namespace
}  // namespace app
