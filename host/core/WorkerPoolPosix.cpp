/*
 * Counts the cores in the calling thread's affinity mask, or asks the standard library if that
 * fails; the result is at least 1.
 */
#include <sched.h>

#include <thread>

#include "host/core/WorkerPool.h"

namespace host {

std::size_t UsableCores() noexcept {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<std::size_t>(count);
    }
    const unsigned count = std::thread::hardware_concurrency();
    return count > 0 ? count : 1;
}

}  // namespace host
