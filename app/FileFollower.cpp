#include "app/FileFollower.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <utility>

#include "app/InputError.h"

namespace app {

namespace {

// Enough of the end of what was read to tell another file from the same one grown.
constexpr std::size_t kRemembered = 256;

}  // namespace

FileFollower::FileFollower(std::string followed, EventsFileReader::Position from)
    : path(std::move(followed)), position(from) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        device = info.st_dev;
        inode = info.st_ino;
        known = true;
    }
    std::ifstream file(path, std::ios::binary);
    const std::uint64_t kept = std::min<std::uint64_t>(position.offset, kRemembered);
    lastRead.assign(static_cast<std::size_t>(kept), '\0');
    file.seekg(static_cast<std::streamoff>(position.offset - kept));
    if (!file.read(lastRead.data(), static_cast<std::streamsize>(kept))) lastRead.clear();
}

std::optional<int> FileFollower::ChangeDescriptor() const { return std::nullopt; }

std::optional<FileFollower::Clock::time_point> FileFollower::NextPoll() const {
    return lastPoll + kPollInterval;
}

FileFollower::Appended FileFollower::Poll() {
    Appended appended;
    lastPoll = Clock::now();
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return appended;
    std::ifstream file(path, std::ios::binary);
    if (!file) return appended;
    bool replaced = !known || info.st_dev != device || info.st_ino != inode;
    const bool truncated = static_cast<std::uint64_t>(info.st_size) < position.offset;
    if (!replaced && !truncated && !lastRead.empty()) {
        std::string before(lastRead.size(), '\0');
        file.seekg(static_cast<std::streamoff>(position.offset - lastRead.size()));
        file.read(before.data(), static_cast<std::streamsize>(before.size()));
        replaced = !file || before != lastRead;
        file.clear();
    }
    if (replaced || truncated) {
        position = {};
        partial.clear();
        lastRead.clear();
        device = info.st_dev;
        inode = info.st_ino;
        known = true;
    }
    if (static_cast<std::uint64_t>(info.st_size) == position.offset) return appended;

    file.seekg(static_cast<std::streamoff>(position.offset));
    std::string chunk((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    position.offset += chunk.size();
    lastRead = (lastRead + chunk)
                   .substr(chunk.size() + lastRead.size() > kRemembered
                               ? chunk.size() + lastRead.size() - kRemembered
                               : 0);
    partial += chunk;

    std::size_t start = 0;
    for (auto feed = partial.find('\n'); feed != std::string::npos;
         feed = partial.find('\n', start)) {
        const std::string_view line(partial.data() + start, feed - start);
        start = feed + 1;
        ++position.lines;
        try {
            if (auto event = EventsFileReader::ReadLine(path, position.lines, line)) {
                appended.events.push_back(std::move(*event));
            }
        } catch (const InputError& e) {
            appended.errors.push_back(e.what());
        }
    }
    partial.erase(0, start);
    return appended;
}

}  // namespace app
