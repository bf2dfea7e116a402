/*
 * Converts between UTF-8 and UTF-16, putting U+FFFD where the input is malformed. Decoding walks
 * the bytes: DecodeUTF8At yields a code point and its length, or 0, in which case
 * InvalidUTF8Length says how many bytes one replacement covers. Both rely on LeadLength for the
 * permitted second byte, so they agree on what is valid. ToUTF8 goes the other way, joining
 * surrogate pairs before it encodes.
 */
#include "host/core/UString.h"

#include "host/core/CallLog.h"

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Decodes UTF-8, replacing each maximal invalid subpart by one U+FFFD.
UString DecodeUTF8(std::string_view text) {
    UString out;
    // Enough for any input: no sequence yields more UTF-16 units than it has bytes.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        const std::size_t length = host::DecodeUTF8At(text, i, cp);
        if (length > 0) {
            host::AppendCodePoint(out, cp);
            i += length;
        } else {
            out.push_back(kReplacement);
            // At least 1, so the loop advances past any bad byte.
            i += host::InvalidUTF8Length(text, i);
        }
    }
    return out;
}

}  // namespace

UString AsciiToUTF16(const char* text, std::size_t byteCount) {
    host::RecordCall("AsciiToUTF16", [&] {
        return host::CallArgs{{"text", std::string(text, byteCount)},
                              {"byteCount", static_cast<std::int64_t>(byteCount)}};
    });
    return DecodeUTF8(std::string_view(text, byteCount));
}

namespace host {

namespace {

// The first byte's sequence length and the range its second byte must fall in; 0 for a byte
// that cannot start a sequence.
std::size_t LeadLength(unsigned char c, char32_t& cp, unsigned char& lo, unsigned char& hi) {
    lo = 0x80, hi = 0xBF;
    // C0 and C1 are left out because they could only start overlong forms of ASCII.
    if (c >= 0xC2 && c <= 0xDF) {
        cp = c & 0x1F;
        return 2;
    }
    if (c >= 0xE0 && c <= 0xEF) {
        cp = c & 0x0F;
        // A lower second byte would be an overlong form of a code point below U+0800.
        if (c == 0xE0) lo = 0xA0;
        // A higher second byte would encode a surrogate, U+D800 to U+DFFF.
        if (c == 0xED) hi = 0x9F;
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        cp = c & 0x07;
        // These limits exclude overlong forms below U+10000 and values above U+10FFFF.
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
        return 4;
    }
    return 0;
}

}  // namespace

// The index must be less than text.size(). On failure cp may hold a partial value, so callers go
// by the returned length.
std::size_t DecodeUTF8At(std::string_view text, std::size_t i, char32_t& cp) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    unsigned char lo, hi;
    const std::size_t length = LeadLength(c, cp, lo, hi);
    if (length == 0) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if (i + k >= text.size()) return 0;
        const auto b = static_cast<unsigned char>(text[i + k]);
        if (b < lo || b > hi) return 0;
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
        // Only the second byte has a narrowed range; later ones take any continuation byte.
        lo = 0x80, hi = 0xBF;
    }
    return length;
}

// For bytes where DecodeUTF8At returned 0. E2 82 41 gives 2, leaving 41 to be decoded by itself; a
// byte that cannot lead gives 1.
std::size_t InvalidUTF8Length(std::string_view text, std::size_t i) {
    char32_t cp = 0;
    unsigned char lo, hi;
    const std::size_t length = LeadLength(static_cast<unsigned char>(text[i]), cp, lo, hi);
    std::size_t k = 1;
    // The valid beginning of a sequence cut short counts as one subpart with its lead byte.
    while (k < length && i + k < text.size()) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if (b < lo || b > hi) break;
        lo = 0x80, hi = 0xBF;
        ++k;
    }
    return k;
}

void AppendCodePoint(UString& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        // U+1F600 leaves 0xF600, whose upper bits 0x3D and lower ten bits 0x200 make the pair D83D
        // DE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

std::string ToUTF8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            // Skips the low surrogate, already merged into cp.
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // A surrogate without its partner, including a high one at the end of the text.
            cp = kReplacement;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

UString FromUTF8(std::string_view text) {
    return DecodeUTF8(text);
}

}  // namespace host
