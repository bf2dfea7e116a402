#pragma once

#include <cstddef>
#include <functional>

#include "host/core/HostApi.h"

namespace host {

// A few threads kept for work that the UI thread splits into parts and waits for, such as the
// copy of a large event buffer. The threads start on first use and stay parked between uses;
// the host owns its pool, and the pool's end joins them.
class HOST_API WorkerPool {
public:
    // Sized to the cores the process may run on, eight at most: the work it takes is bound by
    // memory, and by the system's faulting in of fresh pages, which takes a page on each thread
    // at once; past eight threads neither goes faster.
    WorkerPool();
    ~WorkerPool();

    // How many parts Run runs at once: the calling thread and the pool's threads.
    std::size_t Width() const noexcept;
    // Runs part(0) .. part(parts - 1), part 0 on the calling thread and the others on the pool's
    // threads, and returns once all have returned. parts is at most Width(); a part must not
    // throw. One Run at a time: a second caller waits for the first.
    void Run(std::size_t parts, const std::function<void(std::size_t)>& part);

    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

private:
    void Start();

    struct State;
    State* state;
};

}  // namespace host
