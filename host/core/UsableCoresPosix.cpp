#include <sched.h>

#include <algorithm>
#include <thread>

#include "host/core/UsableCores.h"

namespace host {

std::size_t UsableCores() noexcept {
#if defined(__linux__)
    // A set sized for the machine's cores, as a fixed cpu_set_t holds only the first 1024.
    const unsigned configured = std::max(std::thread::hardware_concurrency(), 1u);
    const int cores = static_cast<int>(std::max(configured, unsigned{CPU_SETSIZE}));
    if (cpu_set_t* set = CPU_ALLOC(cores)) {
        const std::size_t bytes = CPU_ALLOC_SIZE(cores);
        CPU_ZERO_S(bytes, set);
        const int count = sched_getaffinity(0, bytes, set) == 0 ? CPU_COUNT_S(bytes, set) : 0;
        CPU_FREE(set);
        if (count > 0) return static_cast<std::size_t>(count);
    }
#endif
    return std::max(std::thread::hardware_concurrency(), 1u);
}

}  // namespace host
