#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>
#include <utility>

#include "app/feed/FileFollowerPlatform.h"

namespace app::follow {

namespace {

FileIdentity ToIdentity(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino), true};
}

// A watch on the folder sees what happens to the name: created, moved in or out, removed, and
// written while it is there (before the file itself is watched).
constexpr std::uint32_t kFolderEvents =
    IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE;
// A watch on the file itself follows it under any name.
constexpr std::uint32_t kFileEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE;

}  // namespace

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return ToIdentity(info);
}

FileKind KindOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return FileKind::kMissing;
    if (S_ISREG(info.st_mode)) return FileKind::kRegular;
    if (S_ISDIR(info.st_mode)) return FileKind::kDirectory;
    if (S_ISFIFO(info.st_mode)) return FileKind::kFifo;
    return FileKind::kOther;
}

bool StandardInputIsRegularFile() {
    struct stat info {};
    return ::fstat(STDIN_FILENO, &info) == 0 && S_ISREG(info.st_mode);
}

struct InputStream::Impl {
    int descriptor = -1;
    bool owned = false;  // a FIFO's; standard input is the process's
    int keepOpen = -1;  // the FIFO held open for writing, so that its writers' ends are not its own
    bool ended = false;
    std::string failure;

    void End(std::string why = {}) {
        ended = true;
        failure = std::move(why);
    }
    // Whether the descriptor has something to read (or its end) now.
    bool Readable() const {
        if (ended) return false;
        struct pollfd ready {
            descriptor, POLLIN, 0
        };
        int n = 0;
        while ((n = ::poll(&ready, 1, 0)) < 0 && errno == EINTR) {
        }
        return n > 0;
    }
};

InputStream::InputStream(const std::string& path) : impl(new Impl) {
    if (path == "-") {
        impl->descriptor = STDIN_FILENO;
        return;
    }
    // Opened without waiting for a writer; a reader there, the writing end opens at once too.
    impl->descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (impl->descriptor < 0) {
        impl->End(std::strerror(errno));
        return;
    }
    impl->owned = true;
    impl->keepOpen = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
}

InputStream::InputStream(InputStream&& other) noexcept : impl(std::exchange(other.impl, nullptr)) {}

InputStream& InputStream::operator=(InputStream&& other) noexcept {
    if (this != &other) std::swap(impl, other.impl);
    return *this;
}

InputStream::~InputStream() {
    if (!impl) return;
    if (impl->owned) ::close(impl->descriptor);
    if (impl->keepOpen >= 0) ::close(impl->keepOpen);
    delete impl;
}

std::size_t InputStream::ReadSome(char* into, std::size_t size) {
    // Read only once poll says so: standard input is not made non-blocking, as that would
    // change it for the processes that share it.
    while (impl->Readable()) {
        const ssize_t n = ::read(impl->descriptor, into, size);
        if (n > 0) return static_cast<std::size_t>(n);
        if (n == 0) {
            impl->End();
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return 0;
        } else if (errno != EINTR) {
            impl->End(std::strerror(errno));
        }
    }
    return 0;
}

bool InputStream::Ready() const {
    return impl->Readable();
}

bool InputStream::Ended() const noexcept {
    return impl->ended;
}

const std::string& InputStream::Failure() const noexcept {
    return impl->failure;
}

std::optional<int> InputStream::Descriptor() const {
    if (impl->ended) return std::nullopt;
    return impl->descriptor;
}

OpenFile::OpenFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) handle = fd;
}

OpenFile::OpenFile(OpenFile&& other) noexcept : handle(std::exchange(other.handle, kClosed)) {}

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
    if (this != &other) {
        if (IsOpen()) ::close(static_cast<int>(handle));
        handle = std::exchange(other.handle, kClosed);
    }
    return *this;
}

OpenFile::~OpenFile() {
    if (IsOpen()) ::close(static_cast<int>(handle));
}

FileIdentity OpenFile::Identity() const {
    struct stat info {};
    if (!IsOpen() || ::fstat(static_cast<int>(handle), &info) != 0) return {};
    return ToIdentity(info);
}

std::uint64_t OpenFile::Size() const {
    struct stat info {};
    if (!IsOpen() || ::fstat(static_cast<int>(handle), &info) != 0) return 0;
    return static_cast<std::uint64_t>(info.st_size);
}

std::size_t OpenFile::ReadAt(std::uint64_t offset, char* into, std::size_t size) const {
    std::size_t got = 0;
    while (IsOpen() && got < size) {
        const ssize_t n = ::pread(static_cast<int>(handle), into + got, size - got,
                                  static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

ChangeWatch::ChangeWatch(const std::string& path)
    : folder(std::filesystem::path(path).parent_path().string()),
      descriptor(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (folder.empty()) folder = ".";
    Retry();
}

ChangeWatch::ChangeWatch(ChangeWatch&& other) noexcept
    : folder(std::move(other.folder)),
      descriptor(std::exchange(other.descriptor, -1)),
      folderWatch(std::exchange(other.folderWatch, -1)),
      fileWatches(std::move(other.fileWatches)) {}

ChangeWatch& ChangeWatch::operator=(ChangeWatch&& other) noexcept {
    if (this != &other) {
        if (descriptor >= 0) ::close(descriptor);
        folder = std::move(other.folder);
        descriptor = std::exchange(other.descriptor, -1);
        folderWatch = std::exchange(other.folderWatch, -1);
        fileWatches = std::move(other.fileWatches);
    }
    return *this;
}

ChangeWatch::~ChangeWatch() {
    if (descriptor >= 0) ::close(descriptor);
}

void ChangeWatch::Retry() {
    if (descriptor < 0 || folderWatch >= 0) return;
    folderWatch = ::inotify_add_watch(descriptor, folder.c_str(), kFolderEvents | IN_ONLYDIR);
}

std::optional<int> ChangeWatch::Descriptor() const {
    if (descriptor < 0) return std::nullopt;
    return descriptor;
}

int ChangeWatch::WatchFile(const OpenFile& file) {
    if (descriptor < 0 || !file.IsOpen()) return -1;
    // The descriptor's own name in /proc is the file itself, whatever it is called now.
    const std::string self = "/proc/self/fd/" + std::to_string(file.Handle());
    const int watch = ::inotify_add_watch(descriptor, self.c_str(), kFileEvents);
    if (watch >= 0) fileWatches.push_back(watch);
    return watch;
}

void ChangeWatch::Forget(int watch) {
    const auto at = std::find(fileWatches.begin(), fileWatches.end(), watch);
    if (at == fileWatches.end()) return;
    fileWatches.erase(at);
    // The same file may be watched twice (read again after it was cut): the watch stays while
    // one still needs it.
    if (std::find(fileWatches.begin(), fileWatches.end(), watch) == fileWatches.end() &&
        watch != folderWatch) {
        ::inotify_rm_watch(descriptor, watch);
    }
}

void ChangeWatch::TakeChanges() {
    if (descriptor < 0) return;
    alignas(struct inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(descriptor, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
            // The folder went away (removed, or its file system unmounted): poll until it is
            // back.
            if ((event->mask & IN_IGNORED) && event->wd == folderWatch) folderWatch = -1;
            at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
        }
    }
}

bool ChangeWatch::Pending() const {
    if (descriptor < 0) return false;
    struct pollfd ready {
        descriptor, POLLIN, 0
    };
    return ::poll(&ready, 1, 0) > 0;
}

}  // namespace app::follow
