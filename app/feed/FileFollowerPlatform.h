#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app::follow {

// What tells one file from another under the same name: the volume and the file number, where
// the system gives them.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t number = 0;
    bool known = false;

    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file that has the name now; none while no file has it.
std::optional<FileIdentity> IdentityOf(const std::string& path);

// What has a name now, as far as following it goes. kOther is what cannot be followed: a
// device, a socket (or, on Windows, anything but a file on a disk).
enum class FileKind { kMissing, kRegular, kDirectory, kFifo, kOther };
FileKind KindOf(const std::string& path);
// Whether standard input is a regular file (redirected from one).
bool StandardInputIsRegularFile();

// A followed file held open, so that it can still be read after it was renamed, replaced or
// removed. It is opened sharing reading, writing and deletion, so that a logger can go on
// writing it and rotate it.
class OpenFile {
public:
    OpenFile() = default;
    // Not open when no file has the name or it cannot be read.
    explicit OpenFile(const std::string& path);
    OpenFile(OpenFile&& other) noexcept;
    OpenFile& operator=(OpenFile&& other) noexcept;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile();

    bool IsOpen() const noexcept { return handle != kClosed; }
    FileIdentity Identity() const;
    // The file's size now; 0 when it cannot be told.
    std::uint64_t Size() const;
    // Reads at most size bytes from offset; how many came.
    std::size_t ReadAt(std::uint64_t offset, char* into, std::size_t size) const;

    // The system's handle (a descriptor, or a HANDLE's value).
    std::intptr_t Handle() const noexcept { return handle; }

private:
    static constexpr std::intptr_t kClosed = -1;
    std::intptr_t handle = kClosed;
};

// A stream read as it arrives, never waiting for it: standard input ("-"), or a FIFO. A FIFO is
// opened without waiting for a writer, and held open for writing too, so that a writer that
// closes it leaves it open for the next one instead of ending it; standard input ends when it
// does.
class InputStream {
public:
    explicit InputStream(const std::string& path);
    InputStream(InputStream&& other) noexcept;
    InputStream& operator=(InputStream&& other) noexcept;
    InputStream(const InputStream&) = delete;
    InputStream& operator=(const InputStream&) = delete;
    ~InputStream();

    // Reads at most size bytes of what has arrived, without waiting: how many came, 0 when
    // nothing has (or the stream has ended).
    std::size_t ReadSome(char* into, std::size_t size);
    // Whether something waits to be read, or the end.
    bool Ready() const;
    // Whether nothing more can come: the end was read, or a read failed.
    bool Ended() const noexcept;
    // Why the stream could not be opened or read ("Permission denied"); empty when it could.
    const std::string& Failure() const noexcept;
    // Readable when something has arrived; none once the stream has ended, or where nothing
    // notifies (the follower polls).
    std::optional<int> Descriptor() const;

private:
    struct Impl;
    Impl* impl;
};

// The system's change notification for one followed name: its folder is watched, so that the
// name's creation, renaming and replacement are seen, and so is each file held open, wherever
// its name goes. Where nothing notifies (or the folder cannot be watched yet), it serves
// nothing and the follower polls.
class ChangeWatch {
public:
    explicit ChangeWatch(const std::string& path);
    ChangeWatch(ChangeWatch&& other) noexcept;
    ChangeWatch& operator=(ChangeWatch&& other) noexcept;
    ChangeWatch(const ChangeWatch&) = delete;
    ChangeWatch& operator=(const ChangeWatch&) = delete;
    ~ChangeWatch();

    // Whether changes to the name are notified.
    bool Serves() const noexcept { return folderWatch >= 0; }
    // Tries again to watch a folder that could not be watched before (it did not exist yet).
    void Retry();
    // Readable when something may have changed; none where nothing notifies.
    std::optional<int> Descriptor() const;
    // Watches an open file itself; the watch's number, to forget it by, or -1.
    int WatchFile(const OpenFile& file);
    void Forget(int watch);
    // Takes the notifications that came, so that the descriptor waits for the next ones.
    void TakeChanges();
    // Whether a notification waits to be taken.
    bool Pending() const;

private:
    std::string folder;
    int descriptor = -1;
    int folderWatch = -1;
    std::vector<int> fileWatches;
};

}  // namespace app::follow
