#include "app/FileFollower.h"

#include <sys/stat.h>

#include <fstream>
#include <utility>

#include "app/InputError.h"

namespace app {

FileFollower::FileFollower(std::string followed, EventsFileReader::Position from)
    : path(std::move(followed)), position(from) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        device = info.st_dev;
        inode = info.st_ino;
        known = true;
    }
}

FileFollower::Appended FileFollower::Poll() {
    Appended appended;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return appended;
    const bool replaced = !known || info.st_dev != device || info.st_ino != inode;
    const bool truncated = static_cast<std::uint64_t>(info.st_size) < position.offset;
    if (replaced || truncated) {
        position = {};
        partial.clear();
        device = info.st_dev;
        inode = info.st_ino;
        known = true;
    }
    if (static_cast<std::uint64_t>(info.st_size) == position.offset) return appended;

    std::ifstream file(path, std::ios::binary);
    if (!file) return appended;
    file.seekg(static_cast<std::streamoff>(position.offset));
    std::string chunk((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    position.offset += chunk.size();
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
