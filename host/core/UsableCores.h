#pragma once

#include <cstddef>

#include "host/core/HostApi.h"

namespace host {

// The cores this process may run on: those of its affinity where the system has one (a process
// started under taskset, or in a container limited to some cores), else every core. At least
// one. The host's worker pool and the program's readers size themselves by it.
HOST_API std::size_t UsableCores() noexcept;

}  // namespace host
