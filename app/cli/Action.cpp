#include "app/cli/Action.h"

#include <charconv>
#include <limits>

#include "app/feed/InputError.h"

namespace app {

ParsedInteger ParseInteger(const std::string& text, long long min, long long max,
                           long long& value) {
    const char* end = text.data() + text.size();
    long long parsed = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), end, parsed);
    if (text.empty() || ptr != end || (ec != std::errc() && ec != std::errc::result_out_of_range)) {
        return ParsedInteger::NotAnInteger;
    }
    if (ec == std::errc::result_out_of_range || parsed < min || parsed > max) {
        return ParsedInteger::OutOfRange;
    }
    value = parsed;
    return ParsedInteger::Valid;
}

std::string OutOfRange(long long min, long long max) {
    return "is out of range (" + std::to_string(min) + " to " + std::to_string(max) + ")";
}

bool ParseSize(const std::string& text, int& width, int& height, std::string& problem) {
    const auto x = text.find('x');
    const std::string texts[2] = {text.substr(0, x),
                                  x == std::string::npos ? "" : text.substr(x + 1)};
    long long sides[2] = {0, 0};
    bool tooSmall = false, tooLarge = false;
    for (int i = 0; i < 2; ++i) {
        const ParsedInteger parsed = ParseInteger(texts[i], std::numeric_limits<long long>::min(),
                                                  std::numeric_limits<long long>::max(), sides[i]);
        if (x == std::string::npos || parsed == ParsedInteger::NotAnInteger) {
            problem = "is not a size WxH of whole pixels";
            return false;
        }
        // Digits beyond any integer are a side too large, or too small after a minus.
        const bool negative = texts[i].front() == '-';
        if (parsed == ParsedInteger::OutOfRange) sides[i] = negative ? 0 : kLargestSide + 1;
        tooSmall = tooSmall || sides[i] < 1;
        tooLarge = tooLarge || sides[i] > kLargestSide;
    }
    // Checked before anything is allocated for the frame.
    const std::string range = " (1 to " + std::to_string(kLargestSide) + ")";
    if (tooSmall) {
        problem = "is out of range: a side must be at least 1 pixel" + range;
        return false;
    }
    if (tooLarge) {
        problem = "is out of range: a side must be at most " + std::to_string(kLargestSide) +
                  " pixels" + range;
        return false;
    }
    width = static_cast<int>(sides[0]);
    height = static_cast<int>(sides[1]);
    return true;
}

namespace {

std::size_t ParseRow(const std::string& text, const std::string& action) {
    long long value = 0;
    constexpr long long kLast = std::numeric_limits<long>::max();
    switch (ParseInteger(text, 0, kLast, value)) {
        case ParsedInteger::Valid:
            return static_cast<std::size_t>(value);
        case ParsedInteger::OutOfRange:
            throw InputError("--do " + action + ": row \"" + text + "\" " + OutOfRange(0, kLast));
        case ParsedInteger::NotAnInteger:
            break;
    }
    throw InputError("--do " + action + ": \"" + text + "\" is not a row position");
}

}  // namespace

Action Action::Parse(const std::string& text) {
    const auto colon = text.find(':');
    if (colon == std::string::npos) {
        throw InputError("--do " + text + ": unknown action (expected NAME:ARGUMENT)");
    }
    const std::string name = text.substr(0, colon);
    const std::string argument = text.substr(colon + 1);
    Action action;
    action.text = text;
    if (name == "report") {
        action.kind = Kind::Report;
        try {
            action.report = EventLineParser::Parse(argument);
        } catch (const InputError& e) {
            throw InputError("--do report: " + std::string(e.what()));
        }
    } else if (name == "select") {
        action.kind = Kind::Select;
        std::size_t start = 0;
        while (true) {
            const auto comma = argument.find(',', start);
            action.rows.push_back(ParseRow(argument.substr(start, comma - start), text));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    } else if (name == "double-click") {
        action.kind = Kind::DoubleClick;
        action.rows.push_back(ParseRow(argument, text));
    } else if (name == "click") {
        if (argument == "details") {
            action.kind = Kind::ClickDetails;
        } else if (argument == "clear") {
            action.kind = Kind::ClickClear;
        } else {
            throw InputError("--do " + text + ": unknown button (expected details or clear)");
        }
    } else if (name == "filter") {
        action.kind = Kind::Filter;
        if (argument == "all") {
            action.filter = Filter::All;
        } else if (argument == "information") {
            action.filter = Filter::Information;
        } else if (argument == "warning") {
            action.filter = Filter::Warning;
        } else if (argument == "error") {
            action.filter = Filter::Error;
        } else {
            throw InputError("--do " + text +
                             ": unknown filter (expected all, information, warning or error)");
        }
    } else if (name == "scroll") {
        action.kind = Kind::Scroll;
        long long rows = 0;
        constexpr long long kMost = std::numeric_limits<long>::max();
        const ParsedInteger parsed = ParseInteger(argument, -kMost, kMost, rows);
        if (parsed == ParsedInteger::OutOfRange) {
            throw InputError("--do " + text + ": \"" + argument + "\" " +
                             OutOfRange(-kMost, kMost));
        }
        if (parsed != ParsedInteger::Valid) {
            throw InputError("--do " + text + ": \"" + argument + "\" is not a number of rows");
        }
        action.scrollRows = static_cast<long>(rows);
    } else if (name == "resize") {
        action.kind = Kind::Resize;
        std::string problem;
        if (!ParseSize(argument, action.width, action.height, problem)) {
            throw InputError("--do " + text + ": \"" + argument + "\" " + problem);
        }
    } else {
        throw InputError("--do " + text + ": unknown action \"" + name + "\"");
    }
    return action;
}

}  // namespace app
