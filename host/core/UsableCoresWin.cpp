#include <windows.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <thread>

#include "host/core/UsableCores.h"

namespace host {

std::size_t UsableCores() noexcept {
    // The process's mask covers its processor group, which is every core on up to 64.
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process)
        return static_cast<std::size_t>(std::popcount(static_cast<std::uintptr_t>(process)));
    return std::max(std::thread::hardware_concurrency(), 1u);
}

}  // namespace host
