#pragma once

#include <cstddef>
#include <string_view>

namespace app {

// How the event-line parsers read the inside of a JSON string. Both parsers decode through these
// functions, so that a line the fast one accepts gives the very units the careful one would.

// Why an escape could not be read.
enum class EscapeFault {
    kNone,
    kCutShort,  // the text ends right after the backslash
    kUnknown,   // the letter after the backslash is no JSON escape
    kShortHex,  // \u with fewer than four characters after it
    kBadHex,    // \u followed by a character that is no hex digit
};

struct DecodedEscape {
    char16_t unit = 0;
    std::size_t length = 0;  // bytes of the escape, its backslash included
    EscapeFault fault = EscapeFault::kNone;
};

inline int JsonHexValue(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The escape whose backslash is at text[at]. A \u escape gives the one unit it spells: the two
// halves of a pair come as two escapes, and a lone half stays in the text as that unit.
inline DecodedEscape DecodeJsonEscape(std::string_view text, std::size_t at) noexcept {
    if (at + 1 >= text.size()) return {0, 0, EscapeFault::kCutShort};
    switch (text[at + 1]) {
        case '"':
            return {u'"', 2};
        case '\\':
            return {u'\\', 2};
        case '/':
            return {u'/', 2};
        case 'b':
            return {u'\b', 2};
        case 'f':
            return {u'\f', 2};
        case 'n':
            return {u'\n', 2};
        case 'r':
            return {u'\r', 2};
        case 't':
            return {u'\t', 2};
        case 'u':
            break;
        default:
            return {0, 0, EscapeFault::kUnknown};
    }
    if (at + 6 > text.size()) return {0, 0, EscapeFault::kShortHex};
    unsigned value = 0;
    for (std::size_t k = at + 2; k < at + 6; ++k) {
        const int digit = JsonHexValue(text[k]);
        if (digit < 0) return {0, 0, EscapeFault::kBadHex};
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return {static_cast<char16_t>(value), 6};
}

// Writes a code point decoded from the line's UTF-8 as one UTF-16 unit or a surrogate pair at
// out; returns the units written.
inline std::size_t PutUTF16(char32_t cp, char16_t* out) noexcept {
    if (cp < 0x10000) {
        out[0] = static_cast<char16_t>(cp);
        return 1;
    }
    out[0] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
    out[1] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    return 2;
}

}  // namespace app
