/*
 * Swaps control characters for visible pictures in UTF-16 and UTF-8 text. Shown decides which
 * characters change under the given line-break mode, and ControlPicture then supplies the
 * replacement.
 */
#include "host/draw/ControlPictures.h"

namespace host {
namespace {

constexpr char32_t kFirstPicture = 0x2400;
constexpr char32_t kDeletePicture = 0x2421;

bool Shown(char32_t c, LineBreaks breaks) noexcept {
    if (breaks == LineBreaks::kKept && (c == U'\t' || c == U'\n')) return false;
    return c < 0x20 || c == 0x7F;
}

}  // namespace

char32_t ControlPicture(char32_t c) noexcept {
    if (c < 0x20) return kFirstPicture + c;
    if (c == 0x7F) return kDeletePicture;
    return c;
}

UString WithControlPictures(std::u16string_view text, LineBreaks breaks) {
    UString shown(text.begin(), text.end());
    for (char16_t& unit : shown) {
        // One unit replaces one unit, so the length and all indexes stay valid; the highest
        // picture, U+2421, fits in 16 bits.
        if (Shown(unit, breaks)) unit = static_cast<char16_t>(ControlPicture(unit));
    }
    return shown;
}

std::string WithControlPicturesUTF8(std::string_view utf8, LineBreaks breaks) {
    std::string shown;
    shown.reserve(utf8.size());
    for (const char byte : utf8) {
        const auto c = static_cast<unsigned char>(byte);
        if (!Shown(c, breaks)) {
            shown += byte;
            continue;
        }
        // Every picture is in U+2400..U+2421: three bytes, E2 90 80 + its offset.
        const char32_t picture = ControlPicture(c);
        shown += '\xE2';
        shown += '\x90';
        // The offset is at most 0x21, so it fits the last byte's six payload bits: a line feed
        // (0x0A) ends in 0x8A, DEL in 0xA1.
        shown += static_cast<char>(0x80 + (picture - kFirstPicture));
    }
    return shown;
}

}  // namespace host
