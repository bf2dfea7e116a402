#pragma once

#include <boost/function.hpp>
#include <cstddef>

#include "host/core/HostApi.h"

namespace host {

// The UI thread's task queue. Any thread may post; tasks run when the UI thread pumps.
class HOST_API UIQueue {
public:
    static UIQueue& Instance();

    void Post(boost::function<void()> task);
    // Runs the tasks posted before this call, in order; returns how many ran. Tasks posted while
    // pumping wait for the next pump.
    std::size_t Pump();
    std::size_t Pending() const;
    std::size_t PumpCount() const;
    // Drops every waiting task without running it.
    void Discard();

private:
    UIQueue() = default;
    struct Impl;
    Impl& impl() const;
};

}  // namespace host
