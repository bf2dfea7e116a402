#pragma once

#include <string>
#include <vector>

#include "app/feed/EventLineParser.h"

namespace app {

// One --do action, checked and parsed before anything is loaded.
struct Action {
    enum class Kind {
        Report,
        Select,
        DoubleClick,
        ClickDetails,
        ClickClear,
        Filter,
        Scroll,
        Resize
    };
    // The filter popup's items, top to bottom.
    enum class Filter { All, Information, Warning, Error };

    Kind kind = Kind::Report;
    std::string text;               // as given on the command line
    ReportedEvent report;           // Report
    std::vector<std::size_t> rows;  // Select (first one clicked, the others Control-clicked),
                                    // DoubleClick (one)
    Filter filter = Filter::All;    // Filter
    long scrollRows = 0;            // Scroll
    int width = 0, height = 0;      // Resize

    // "report:{...}", "select:0,2", "double-click:1", "click:details", "click:clear",
    // "filter:warning", "scroll:-3", "resize:800x300". Throws InputError.
    static Action Parse(const std::string& text);
};

// The most pixels a side of the frame may have (--size, resize:).
inline constexpr int kLargestSide = 16384;

// "640x240" into two sizes from 1 to kLargestSide; false, with what is wrong ("is not a size
// WxH ...", "is out of range: ..."), when it is not that.
bool ParseSize(const std::string& text, int& width, int& height, std::string& problem);

// What a number given on the command line turned out to be.
enum class ParsedInteger { Valid, NotAnInteger, OutOfRange };
// A whole decimal integer within [min, max] into value; an integer outside, however long, is
// OutOfRange.
ParsedInteger ParseInteger(const std::string& text, long long min, long long max, long long& value);
// "is out of range (MIN to MAX)", what a message says of an integer outside its range.
std::string OutOfRange(long long min, long long max);

}  // namespace app
