/*
 * Implements the output calls with POSIX functions, which leave the reason for a failure in errno
 * for the caller.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <valgrind/valgrind.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "app/platform/ProcessIO.h"

namespace app {

void ProcessIO::IgnoreBrokenPipe() {
    // With the signal ignored, such a write returns -1 with EPIPE, the value IsBrokenPipe looks
    // for.
    std::signal(SIGPIPE, SIG_IGN);
}

bool ProcessIO::IsBrokenPipe(int error) noexcept {
    return error == EPIPE;
}

void ProcessIO::UseBinaryStandardOutput() {}

std::FILE* ProcessIO::OpenForWriting(const std::string& path) {
    return std::fopen(path.c_str(), "wb");
}

std::FILE* ProcessIO::CreateNew(const std::string& path, const std::string& modeOf) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    // A file written over keeps its permissions.
    struct stat existing;
    // The umask does not apply to fchmod, and the mask drops the file type bits: a mode of 0100640
    // becomes 0640.
    if (::stat(modeOf.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        ::fchmod(fd, existing.st_mode & 07777);
    }
    std::FILE* file = ::fdopen(fd, "wb");
    // The stream takes over the descriptor only when fdopen succeeds.
    if (!file) ::close(fd);
    return file;
}

bool ProcessIO::CanWrite(const std::string& path) {
    return ::access(path.c_str(), W_OK) == 0;
}

bool ProcessIO::Replace(const std::string& from, const std::string& to) {
    // A rename cannot cross file systems, so both paths must lie on the same one.
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool ProcessIO::CheckerWatches() noexcept {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#else
    return RUNNING_ON_VALGRIND != 0;
#endif
}

}  // namespace app
