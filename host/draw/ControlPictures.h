#pragma once

#include <string>
#include <string_view>

#include "host/core/HostApi.h"
#include "host/core/UString.h"

namespace host {

// What drawn text shows for a control character: the text engines draw a C0 control or DEL as
// nothing, and a NUL ends the text there, so every text that is drawn (the list, the PNG, the
// boxes) shows each of them as its Unicode control picture instead (U+2400 + code for C0,
// U+2421 for DEL). Only drawing maps: the texts themselves, and the dump, keep the characters.

// c's picture when c is a C0 control or DEL; c itself otherwise.
HOST_API char32_t ControlPicture(char32_t c) noexcept;

// How a box's multi-line text differs from a line's: tab and line feed keep their effect there.
enum class LineBreaks { kShown, kKept };

// text with each control character drawn as its picture, tab and line feed kept as they are
// with LineBreaks::kKept.
HOST_API UString WithControlPictures(std::u16string_view text,
                                     LineBreaks breaks = LineBreaks::kShown);
// The same for UTF-8 text: a control is one byte in UTF-8, never part of another character.
HOST_API std::string WithControlPicturesUTF8(std::string_view utf8,
                                             LineBreaks breaks = LineBreaks::kShown);

}  // namespace host
