#include "app/cli/Action.h"

#include <charconv>
#include <limits>

#include "app/feed/InputError.h"

namespace app {

bool ParseInteger(const std::string& text, long long min, long long max, long long& value) {
    const char* end = text.data() + text.size();
    long long parsed = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), end, parsed);
    if (text.empty() || ec != std::errc() || ptr != end || parsed < min || parsed > max) {
        return false;
    }
    value = parsed;
    return true;
}

bool ParseSize(const std::string& text, int& width, int& height, std::string& problem) {
    const auto x = text.find('x');
    long long w = 0, h = 0;
    constexpr long long kHuge = std::numeric_limits<long long>::max();
    if (x == std::string::npos || !ParseInteger(text.substr(0, x), 1, kHuge, w) ||
        !ParseInteger(text.substr(x + 1), 1, kHuge, h)) {
        problem = "is not a size WxH of whole pixels";
        return false;
    }
    // Checked before anything is allocated for the frame.
    if (w > kLargestSide || h > kLargestSide) {
        problem = "is beyond the limit of " + std::to_string(kLargestSide) + " pixels a side";
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

namespace {

std::size_t ParseRow(const std::string& text, const std::string& action) {
    long long value = 0;
    if (!ParseInteger(text, 0, std::numeric_limits<long>::max(), value)) {
        throw InputError("--do " + action + ": \"" + text + "\" is not a row position");
    }
    return static_cast<std::size_t>(value);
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
        if (!ParseInteger(argument, std::numeric_limits<long>::min() + 1,
                          std::numeric_limits<long>::max(), rows)) {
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
