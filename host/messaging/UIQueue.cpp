#include "host/messaging/UIQueue.h"

#include <deque>
#include <mutex>

#include "host/core/Host.h"

namespace host {

struct UIQueue::Impl {
    mutable std::mutex mutex;
    std::deque<boost::function<void()>> tasks;
    std::size_t pumps = 0;
    // Its own lock, so that a hook that takes a while does not hold up pumping.
    std::mutex hookMutex;
    std::function<void()> postHook;
};

UIQueue& UIQueue::Instance() {
    return Host::Current().Queue();
}

UIQueue::UIQueue() : state(std::make_unique<Impl>()) {}
// What still waits is dropped unrun, before the queue's own state goes.
UIQueue::~UIQueue() {
    Discard();
}

void UIQueue::Post(boost::function<void()> task) {
    {
        std::lock_guard lock(impl().mutex);
        impl().tasks.push_back(std::move(task));
    }
    std::lock_guard lock(impl().hookMutex);
    if (impl().postHook) impl().postHook();
}

void UIQueue::SetPostHook(std::function<void()> hook) {
    std::lock_guard lock(impl().hookMutex);
    impl().postHook = std::move(hook);
}

std::size_t UIQueue::Pump() {
    std::deque<boost::function<void()>> batch;
    {
        std::lock_guard lock(impl().mutex);
        batch.swap(impl().tasks);
        ++impl().pumps;
    }
    std::size_t ran = 0;
    try {
        for (; ran < batch.size(); ++ran) batch[ran]();
    } catch (...) {
        // The failed task is spent; the ones after it go back to the front, in order.
        std::lock_guard lock(impl().mutex);
        impl().tasks.insert(impl().tasks.begin(), batch.begin() + ran + 1, batch.end());
        throw;
    }
    return ran;
}

std::size_t UIQueue::Pending() const {
    std::lock_guard lock(impl().mutex);
    return impl().tasks.size();
}

std::size_t UIQueue::PumpCount() const {
    std::lock_guard lock(impl().mutex);
    return impl().pumps;
}

void UIQueue::Discard() {
    std::deque<boost::function<void()>> dropped;
    std::lock_guard lock(impl().mutex);
    dropped.swap(impl().tasks);
}

}  // namespace host
