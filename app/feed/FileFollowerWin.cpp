#include <windows.h>

#include <algorithm>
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
void ChangeWatch::Wait(std::chrono::milliseconds longest) const {
    std::this_thread::sleep_for(longest);
}

}  // namespace app::follow
