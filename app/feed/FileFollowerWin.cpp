#include <windows.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "app/feed/FileFollowerPlatform.h"
#include "host/core/WideText.h"

namespace app::follow {

namespace {

// Every kind of sharing, so that the writer can go on writing, and rename or remove the file.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE ToHandle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

FileIdentity IdentityOfHandle(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info)) return {};
    const std::uint64_t number =
        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    // A file system without file numbers gives zero for every file.
    if (number == 0) return {};
    return {info.dwVolumeSerialNumber, number, true};
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    // Opened for its attributes alone, which any sharing the writer chose allows.
    const HANDLE file =
        CreateFileW(host::WideFromUTF8(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    const FileIdentity identity = IdentityOfHandle(file);
    CloseHandle(file);
    return identity;
}

FileKind KindOf(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(host::WideFromUTF8(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return FileKind::kMissing;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return FileKind::kDirectory;
    const HANDLE file =
        CreateFileW(host::WideFromUTF8(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A file the name gives but that cannot be opened is for the reader to name.
    if (file == INVALID_HANDLE_VALUE) return FileKind::kRegular;
    const DWORD type = GetFileType(file);
    CloseHandle(file);
    return type == FILE_TYPE_DISK ? FileKind::kRegular : FileKind::kOther;
}

bool StandardInputIsRegularFile() {
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    return in && in != INVALID_HANDLE_VALUE && GetFileType(in) == FILE_TYPE_DISK;
}

// Nothing tells when standard input has something to read, whatever it is (a pipe, a console,
// a file): a thread of its own reads it, waiting as long as it takes, and hands over what came.
// It holds at most kHeld bytes that have not been taken, so that a writer faster than the
// program waits for it. The thread is never waited for: at exit it may still be in a read.
struct InputStream::Impl {
    struct Shared {
        std::mutex lock;
        std::condition_variable room;
        std::string arrived;
        bool ended = false;
        std::string failure;
    };
    static constexpr std::size_t kHeld = std::size_t{1} << 20;
    static constexpr DWORD kChunk = 64 << 10;

    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    bool ended = false;
    std::string failure;

    static void Reader(std::shared_ptr<Shared> shared, HANDLE in) {
        std::string chunk(kChunk, '\0');
        for (;;) {
            {
                std::unique_lock<std::mutex> held(shared->lock);
                shared->room.wait(held, [&] { return shared->arrived.size() < kHeld; });
            }
            DWORD got = 0;
            const BOOL read = ReadFile(in, chunk.data(), kChunk, &got, nullptr);
            const DWORD error = read ? ERROR_SUCCESS : GetLastError();
            const std::lock_guard<std::mutex> held(shared->lock);
            if (got > 0) shared->arrived.append(chunk.data(), got);
            if (read && got > 0) continue;
            // A pipe whose writer closed it says so as an error: that is its end.
            if (!read && error != ERROR_BROKEN_PIPE && error != ERROR_HANDLE_EOF)
                shared->failure = std::system_category().message(static_cast<int>(error));
            shared->ended = true;
            return;
        }
    }
};

InputStream::InputStream(const std::string& path) : impl(new Impl) {
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    if (path != "-") {
        impl->ended = true;
        impl->failure = "only standard input is read as a stream here";
    } else if (!in || in == INVALID_HANDLE_VALUE) {
        impl->ended = true;
    } else {
        std::thread(Impl::Reader, impl->shared, in).detach();
    }
}

InputStream::InputStream(InputStream&& other) noexcept : impl(std::exchange(other.impl, nullptr)) {}

InputStream& InputStream::operator=(InputStream&& other) noexcept {
    if (this != &other) std::swap(impl, other.impl);
    return *this;
}

InputStream::~InputStream() {
    delete impl;
}

std::size_t InputStream::ReadSome(char* into, std::size_t size) {
    if (impl->ended) return 0;
    Impl::Shared& shared = *impl->shared;
    const std::lock_guard<std::mutex> held(shared.lock);
    const std::size_t got = std::min(size, shared.arrived.size());
    std::memcpy(into, shared.arrived.data(), got);
    shared.arrived.erase(0, got);
    shared.room.notify_one();
    if (shared.arrived.empty() && shared.ended) {
        impl->ended = true;
        impl->failure = shared.failure;
    }
    return got;
}

bool InputStream::Ready() const {
    if (impl->ended) return false;
    const std::lock_guard<std::mutex> held(impl->shared->lock);
    return !impl->shared->arrived.empty() || impl->shared->ended;
}

bool InputStream::Ended() const noexcept {
    return impl->ended;
}

const std::string& InputStream::Failure() const noexcept {
    return impl->failure;
}

std::optional<int> InputStream::Descriptor() const {
    return std::nullopt;
}

OpenFile::OpenFile(const std::string& path) {
    const HANDLE file = CreateFileW(host::WideFromUTF8(path).c_str(), GENERIC_READ, kShareAll,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) handle = reinterpret_cast<std::intptr_t>(file);
}

OpenFile::OpenFile(OpenFile&& other) noexcept : handle(std::exchange(other.handle, kClosed)) {}

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
    if (this != &other) {
        if (IsOpen()) CloseHandle(ToHandle(handle));
        handle = std::exchange(other.handle, kClosed);
    }
    return *this;
}

OpenFile::~OpenFile() {
    if (IsOpen()) CloseHandle(ToHandle(handle));
}

FileIdentity OpenFile::Identity() const {
    if (!IsOpen()) return {};
    return IdentityOfHandle(ToHandle(handle));
}

std::uint64_t OpenFile::Size() const {
    LARGE_INTEGER size{};
    if (!IsOpen() || !GetFileSizeEx(ToHandle(handle), &size)) return 0;
    return static_cast<std::uint64_t>(size.QuadPart);
}

std::size_t OpenFile::ReadAt(std::uint64_t offset, char* into, std::size_t size) const {
    std::size_t got = 0;
    while (IsOpen() && got < size) {
        OVERLAPPED at{};
        const std::uint64_t from = offset + got;
        at.Offset = static_cast<DWORD>(from);
        at.OffsetHigh = static_cast<DWORD>(from >> 32);
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(size - got, 1u << 30));
        DWORD n = 0;
        if (!ReadFile(ToHandle(handle), into + got, ask, &n, &at) || n == 0) break;
        got += n;
    }
    return got;
}

// Nothing notifies here: the follower polls.
ChangeWatch::ChangeWatch(const std::string&) {}
ChangeWatch::ChangeWatch(ChangeWatch&&) noexcept = default;
ChangeWatch& ChangeWatch::operator=(ChangeWatch&&) noexcept = default;
ChangeWatch::~ChangeWatch() = default;
void ChangeWatch::Retry() {}
std::optional<int> ChangeWatch::Descriptor() const {
    return std::nullopt;
}
int ChangeWatch::WatchFile(const OpenFile&) {
    return -1;
}
void ChangeWatch::Forget(int) {}
void ChangeWatch::TakeChanges() {}
bool ChangeWatch::Pending() const {
    return false;
}
}  // namespace app::follow
