/*
 * Converts UTF-8 to a wide string with two system calls, one to measure and one to fill.
 */
#include <windows.h>

#include "host/core/WideText.h"

namespace host {

std::wstring WideFromUTF8(std::string_view utf8) {
    // The system call rejects a zero length.
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    // With an explicit input length, the count includes no terminator.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), n);
    return wide;
}

}  // namespace host
