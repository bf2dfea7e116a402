#pragma once

#include <cstddef>

#include "host/core/HostApi.h"

namespace host {

// Makes the system fault in the whole pages within [begin, begin + bytes) now, as writable
// zeroed memory, where it can be asked to; elsewhere it does nothing. For a large block about to
// be filled by one thread: the workers fault its pages in side by side first, where a first
// touch would take them one by one on the filling thread. Its contents stay as they were.
HOST_API void FaultInPages(void* begin, std::size_t bytes) noexcept;

}  // namespace host
