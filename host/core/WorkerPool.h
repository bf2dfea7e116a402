#pragma once

#include <cstddef>
#include <functional>

#include "host/core/HostApi.h"

namespace host {

// A few threads kept for work that the UI thread splits into parts and waits for, such as the
// copy of a large event buffer. The threads start on first use and stay parked between uses.
class HOST_API WorkerPool {
public:
    // The process's pool, sized to the cores the process may run on, four at most: the work it
    // takes is bound by memory, which more threads do not make faster.
    static WorkerPool& Shared();

    // How many parts Run runs at once: the calling thread and the pool's threads.
    std::size_t Width() const noexcept;
    // Runs part(0) .. part(parts - 1), part 0 on the calling thread and the others on the pool's
    // threads, and returns once all have returned. parts is at most Width(); a part must not
    // throw. One Run at a time: a second caller waits for the first.
    void Run(std::size_t parts, const std::function<void(std::size_t)>& part);

    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

private:
    explicit WorkerPool(std::size_t width);
    ~WorkerPool() = delete;
    struct State;
    State* state;
};

// The cores this process may run on (its affinity), at least 1.
HOST_API std::size_t UsableCores() noexcept;

}  // namespace host
