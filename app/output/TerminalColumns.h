#pragma once

#include <cstddef>
#include <string_view>

namespace app {

// How many columns of a terminal a text takes, by the same rules on every platform and in every
// locale (a C library's wcwidth depends on the locale, Windows has none): East Asian wide and
// fullwidth characters take two, combining marks and invisible format characters none, every
// other character one. Bytes that are not UTF-8 take one each.
class TerminalColumns {
public:
    static std::size_t Of(std::string_view utf8);
    // The columns of one code point: 0, 1 or 2.
    static int OfCodePoint(char32_t code);
};

}  // namespace app
