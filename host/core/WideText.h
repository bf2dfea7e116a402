#pragma once

#include <string>
#include <string_view>

#include "host/core/HostApi.h"

namespace host {

// Text for Windows' own calls, which take UTF-16 where the host, the program and its tests keep
// UTF-8. Defined on Windows only. The conversion takes nothing from the host's allocator, so a
// call made with it (loading a module, opening a file) makes no allocation of the host's own.
HOST_API std::wstring WideFromUTF8(std::string_view utf8);

}  // namespace host
