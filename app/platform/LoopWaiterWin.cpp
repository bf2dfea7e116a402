#include <windows.h>

#include <system_error>

#include "app/platform/LoopWaiter.h"

namespace app {

// An auto-reset event: SetEvent may be called from the thread the console's Ctrl+C runs on.
// Windows has no change descriptor for the loop to wait on, so none is given here.
struct LoopWaiter::Impl {
    HANDLE event = nullptr;
};

LoopWaiter::LoopWaiter() : impl(new Impl) {
    impl->event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!impl->event) {
        delete impl;
        throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                                "CreateEvent");
    }
}

LoopWaiter::~LoopWaiter() {
    ::CloseHandle(impl->event);
    delete impl;
}

void LoopWaiter::Wake() noexcept {
    ::SetEvent(impl->event);
}

bool LoopWaiter::Wait(std::optional<int>, std::optional<Clock::time_point> until) {
    DWORD timeout = INFINITE;
    if (until) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(*until - Clock::now()).count();
        timeout = left <= 0 ? 0 : left >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(left);
    }
    ::WaitForSingleObject(impl->event, timeout);
    return false;
}

void LoopWaiter::WatchStandardOutput() noexcept {}

bool LoopWaiter::StandardOutputGone() const noexcept {
    return false;
}

}  // namespace app
