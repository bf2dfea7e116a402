// How many terminal columns a text takes, the same on every platform and in every locale.
#include <gtest/gtest.h>

#include "app/output/TerminalColumns.h"

namespace {

TEST(TerminalColumnsTest, WideCharactersTakeTwoAndCombiningMarksNone) {
    struct Case {
        const char* text;
        std::size_t columns;
    };
    const Case cases[] = {
        {"", 0},
        {"plain", 5},
        {"R\xC3\xA9sum\xC3\xA9", 6},                  // precomposed é
        {"Re\xCC\x81sume\xCC\x81", 6},                // e and a combining acute
        {"\xE5\xAD\x97\xE5\xB9\x95", 4},              // 字幕, ideographs
        {"\xE3\x83\x97\xE3\x83\xA9\xE3\x82\xB0", 6},  // プラグ, katakana
        {"\xEF\xBC\xA1\xEF\xBD\xA1", 3},              // fullwidth Ａ, halfwidth ｡
        {"\xEA\xB0\x80", 2},                          // 가, a Hangul syllable
        {"\xE1\x84\x80\xE1\x85\xA1", 2},              // its initial and joining vowel
        {"\xF0\xA0\x80\x80", 2},                      // U+20000, beyond the BMP
        {"\xF0\x9F\x98\x80", 2},                      // an emoji shown as a picture
        {"a\xE2\x80\x8B"
         "b",
         2},                  // a zero-width space
        {"\xE2\x80\x94", 1},  // an em dash is narrow
        {"\xE2\x94\x80", 1},  // so is a box line
        {"\xEF\xBF\xBD", 1},  // U+FFFD
        {"\xFF"
         "a\xE5\xAD",
         4},  // bytes that are not UTF-8: one each
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::TerminalColumns::Of(c.text), c.columns) << c.text;
    }
}

TEST(TerminalColumnsTest, RangesEndWhereTheBlocksEnd) {
    struct Case {
        char32_t code;
        int columns;
    };
    const Case cases[] = {
        {0x10FF, 1},  {0x1100, 2},  {0x115F, 2}, {0x1160, 0},  {0x2E7F, 1},  {0x2E80, 2},
        {0x303F, 1},  {0x3041, 2},  {0x3099, 0}, {0x9FFF, 2},  {0xA4D0, 1},  {0xD7A3, 2},
        {0xD7A4, 1},  {0xFEFF, 0},  {0xFF00, 2}, {0xFF60, 2},  {0xFF61, 1},  {0xFFE6, 2},
        {0xFFE7, 1},  {0x036F, 0},  {0x0370, 1}, {0x1F64F, 2}, {0x1F650, 1}, {0x3FFFD, 2},
        {0x3FFFE, 1}, {0xE0100, 0}, {0x1B, 0},   {0x9B, 0},    {0xA0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::TerminalColumns::OfCodePoint(c.code), c.columns)
            << std::hex << static_cast<unsigned long>(c.code);
    }
}

}  // namespace
