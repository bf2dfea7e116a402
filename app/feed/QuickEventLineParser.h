#pragma once

#include <string_view>

#include "app/feed/EventLineParser.h"

namespace app {

// A fast reading of the common event line: one JSON object whose only fields are "type",
// "time", "text" and "details", each at most once, with keys spelt without escapes. It answers
// false for every other line, valid or not, and the caller reads that line again with
// EventLineParser, so that results and messages stay exactly that parser's. Where no fast
// JSON parser is built in, it answers false always.
class QuickEventLineParser {
public:
    QuickEventLineParser();
    ~QuickEventLineParser();
    QuickEventLineParser(const QuickEventLineParser&) = delete;
    QuickEventLineParser& operator=(const QuickEventLineParser&) = delete;

    // Whether this build has the fast parser; without it TryParse always answers false.
    static bool Available() noexcept;

    // line must be followed in memory by at least kPadding readable bytes.
    bool TryParse(std::string_view line, ReportedEvent& reported);

    static constexpr std::size_t kPadding = 64;

private:
    struct Impl;
    Impl* impl;
};

}  // namespace app
