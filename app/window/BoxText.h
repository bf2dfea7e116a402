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

}  // namespace app::window
