#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <system_error>

#include "app/platform/LoopWaiter.h"

namespace app {

// A pipe to itself: a write is async-signal-safe, and poll waits on it beside the descriptor.
struct LoopWaiter::Impl {
    int read = -1;
    int write = -1;
    bool watchOutput = false;
    bool outputGone = false;
};

LoopWaiter::LoopWaiter() : impl(new Impl) {
    int fds[2];
    if (::pipe(fds) != 0) {
        delete impl;
        throw std::system_error(errno, std::generic_category(), "pipe");
    }
    for (const int fd : fds) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    impl->read = fds[0];
    impl->write = fds[1];
}

LoopWaiter::~LoopWaiter() {
    ::close(impl->read);
    ::close(impl->write);
    delete impl;
}

void LoopWaiter::Wake() noexcept {
    const char byte = 1;
    // A full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t written = ::write(impl->write, &byte, 1);
}

bool LoopWaiter::Wait(std::optional<int> descriptor, std::optional<Clock::time_point> until) {
    int timeout = -1;
    if (until) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(*until - Clock::now()).count();
        timeout = left <= 0 ? 0 : left > INT_MAX ? INT_MAX : static_cast<int>(left);
    }
    // A pipe whose reader has closed it polls as an error, whatever is asked for.
    pollfd fds[3] = {{impl->read, POLLIN, 0},
                     {descriptor.value_or(-1), POLLIN, 0},
                     {impl->watchOutput && !impl->outputGone ? STDOUT_FILENO : -1, 0, 0}};
    const int ready = ::poll(fds, 3, timeout);
    if (ready <= 0) return false;  // the time came, or a signal arrived
    if (fds[2].revents & (POLLERR | POLLHUP)) impl->outputGone = true;
    if (fds[0].revents != 0) {
        char drain[64];
        while (::read(impl->read, drain, sizeof drain) > 0) {
        }
    }
    return descriptor && (fds[1].revents & (POLLIN | POLLERR | POLLHUP)) != 0;
}

void LoopWaiter::WatchStandardOutput() noexcept {
    struct stat output;
    impl->watchOutput = ::fstat(STDOUT_FILENO, &output) == 0 && S_ISFIFO(output.st_mode);
}

bool LoopWaiter::StandardOutputGone() const noexcept {
    return impl->outputGone;
}

}  // namespace app
