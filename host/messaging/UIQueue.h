#pragma once

#include <boost/function.hpp>
#include <cstddef>
#include <functional>
#include <memory>

#include "host/core/HostApi.h"

namespace host {

// The UI thread's task queue. Any thread may post; tasks run when the UI thread pumps.
class HOST_API UIQueue {
public:
    // The current host's queue.
    static UIQueue& Instance();

    UIQueue();
    ~UIQueue();
    UIQueue(const UIQueue&) = delete;
    UIQueue& operator=(const UIQueue&) = delete;

    void Post(boost::function<void()> task);
    // Runs the tasks posted before this call, in order; returns how many ran. Tasks posted while
    // pumping wait for the next pump.
    std::size_t Pump();
    std::size_t Pending() const;
    std::size_t PumpCount() const;
    // Drops every waiting task without running it.
    void Discard();
    // Called on the posting thread after each post, so that a loop asleep on the UI thread can
    // be woken; it must be quick and safe to call from any thread. Empty to remove it; once
    // this returns, the hook given before is no longer called.
    void SetPostHook(std::function<void()> hook);

private:
    struct Impl;
    Impl& impl() const noexcept { return *state; }

    std::unique_ptr<Impl> state;
};

}  // namespace host
