#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "host/core/Allocator.h"
#include "host/core/HostApi.h"

// The host's UTF-16 text: a standard string of 16-bit units over the host's allocator.
using UString =
    std::basic_string<char16_t, std::char_traits<char16_t>, host::HostAllocator<char16_t>>;

// The host's byte string over the same allocator (window type identifiers and the like).
using U8String = std::basic_string<char, std::char_traits<char>, host::HostAllocator<char>>;

// Decodes narrow text in the locale's encoding (UTF-8 here) to UTF-16. Invalid bytes become
// U+FFFD; decoding stops at byteCount, not at a zero byte.
HOST_API UString AsciiToUTF16(const char* text, std::size_t byteCount);

namespace host {

// Conversions for the host's own use (files, rendering, the host program). Lone surrogates
// become U+FFFD on the way to UTF-8.
HOST_API std::string ToUTF8(std::u16string_view text);
inline std::string ToUTF8(const UString& text) {
    return ToUTF8(std::u16string_view(text));
}
HOST_API UString FromUTF8(std::string_view text);

// The valid UTF-8 sequence at text[i]: its code point in cp and its length, or 0 when the bytes
// there are not valid UTF-8 (overlong forms and encoded surrogates included).
HOST_API std::size_t DecodeUTF8At(std::string_view text, std::size_t i, char32_t& cp);
// The length of the maximal invalid subpart at text[i], which decoding replaces by one U+FFFD.
HOST_API std::size_t InvalidUTF8Length(std::string_view text, std::size_t i);
// Appends cp as one UTF-16 unit or a surrogate pair.
HOST_API void AppendCodePoint(UString& out, char32_t cp);

}  // namespace host
