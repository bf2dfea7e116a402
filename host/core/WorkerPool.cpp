#include "host/core/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "host/core/UsableCores.h"

namespace host {

namespace {

constexpr std::size_t kWidest = 8;

// A tool that follows one thread (callgrind's counts, say) sees all the work when the pool runs
// every part on the calling thread; valgrind runs one thread at a time in any case.
bool UnderValgrind() noexcept {
    const char* preload = std::getenv("LD_PRELOAD");
    return preload && std::strstr(preload, "vgpreload");
}

std::size_t PoolWidth() noexcept {
    return UnderValgrind() ? 1 : std::clamp<std::size_t>(UsableCores(), 1, kWidest);
}

}  // namespace

struct WorkerPool::State {
    std::atomic<std::size_t> width{1};
    std::mutex running;  // one Run at a time
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    const std::function<void(std::size_t)>* part = nullptr;
    std::uint64_t round = 0;
    std::size_t parts = 0;     // parts of the current round, the caller's included
    std::size_t finished = 0;  // pool parts of the current round that have returned
    bool stopping = false;
    std::vector<std::thread> threads;
};

WorkerPool::WorkerPool() : state(new State) {
    state->width = PoolWidth();
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(state->mutex);
        state->stopping = true;
    }
    state->wake.notify_all();
    for (std::thread& thread : state->threads) thread.join();
    delete state;
}

// Under the running lock, before the first round.
void WorkerPool::Start() {
    for (std::size_t i = 1; i < state->width; ++i) {
        try {
            state->threads.emplace_back([this, i] {
                std::uint64_t seen = 0;
                std::unique_lock lock(state->mutex);
                for (;;) {
                    state->wake.wait(lock, [&] { return state->stopping || state->round != seen; });
                    if (state->stopping) return;
                    seen = state->round;
                    if (i >= state->parts) continue;
                    const auto* part = state->part;
                    lock.unlock();
                    (*part)(i);
                    lock.lock();
                    if (++state->finished == state->parts - 1) state->done.notify_one();
                }
            });
        } catch (...) {
            break;  // fewer threads, the same work
        }
    }
    state->width = state->threads.size() + 1;
}

std::size_t WorkerPool::Width() const noexcept {
    return state->width;
}

void WorkerPool::Run(std::size_t parts, const std::function<void(std::size_t)>& part) {
    parts = std::min(parts, Width());
    if (parts <= 1) {
        if (parts == 1) part(0);
        return;
    }
    std::lock_guard running(state->running);
    if (state->threads.empty()) Start();
    parts = std::min(parts, Width());
    if (parts <= 1) {
        part(0);
        return;
    }
    {
        std::lock_guard lock(state->mutex);
        state->part = &part;
        state->parts = parts;
        state->finished = 0;
        ++state->round;
    }
    state->wake.notify_all();
    part(0);
    std::unique_lock lock(state->mutex);
    state->done.wait(lock, [&] { return state->finished == state->parts - 1; });
}

}  // namespace host
