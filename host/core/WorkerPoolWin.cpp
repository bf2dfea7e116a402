/*
 * Counts the set bits of the process's affinity mask, so 0x0F gives 4; a failed call or a zero
 * mask falls back to the standard library's count, at least 1.
 */
#include <windows.h>

#include <bit>
#include <cstdint>
#include <thread>

#include "host/core/WorkerPool.h"

namespace host {

std::size_t UsableCores() noexcept {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
        return static_cast<std::size_t>(std::popcount(static_cast<std::uint64_t>(process)));
    const unsigned count = std::thread::hardware_concurrency();
    return count > 0 ? count : 1;
}

}  // namespace host
