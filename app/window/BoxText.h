#pragma once

#include <cstddef>
#include <string_view>

#include "host/core/UString.h"

namespace app::window {

// A box shows at most this many characters (UTF-16 units) of its text: past that the text is
// shown cut, with a note on its own line saying how many characters were left out. The record
// of the box, the dump and the actions keep the whole text as the module handed it over.
inline constexpr std::size_t kBoxTextLimit = 65536;

// What a box shows of text: its first limit units (one less where a surrogate pair would be
// split), each control character but tab and line feed drawn as its picture, and the note
// when anything was left out.
struct BoxText {
    UString shown;
    std::size_t leftOut = 0;  // characters (code points) not shown
};
BoxText ShownBoxText(std::u16string_view text, std::size_t limit = kBoxTextLimit);

// A paragraph (a run between line feeds) of a text shown in the Windows box is at most this
// many units long: the system's edit control lays out a whole paragraph again for each line it
// wraps it into, which for a paragraph of 20,000 characters takes most of a second.
inline constexpr std::size_t kLongestShownParagraph = 512;

// text for a box that wraps it, with a line feed put into each paragraph longer than most
// units: after the last blank among its first most units where one is in their second half
// (where the box would have wrapped it anyway), else after most units, never inside a
// surrogate pair. Only what is shown is broken; the record keeps the text as it was.
UString WithShortParagraphs(std::u16string_view text, std::size_t most = kLongestShownParagraph);

}  // namespace app::window
