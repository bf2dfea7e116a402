#include "app/feed/FileFollower.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "app/feed/BlockLineSplitter.h"
#include "app/feed/InputError.h"
#include "app/feed/QuickEventLineParser.h"

namespace app {

namespace {

// Enough of the end of what was read to tell a file rewritten in place from the same one grown.
constexpr std::size_t kRemembered = 256;
// A file is read in blocks, so that a large one is not held whole.
constexpr std::size_t kBlock = BlockLineSplitter::kBlock;
// The most room the held line keeps between reads.
constexpr std::size_t kKeptRoom = std::size_t{64} << 10;
// A stream is read in pieces of this size, as much as a pipe holds.
constexpr std::size_t kStreamChunk = std::size_t{64} << 10;

void Remember(std::string& lastRead, std::string_view read) {
    if (read.size() >= kRemembered) {
        lastRead.assign(read.substr(read.size() - kRemembered));
        return;
    }
    lastRead += read;
    if (lastRead.size() > kRemembered) lastRead.erase(0, lastRead.size() - kRemembered);
}

}  // namespace

FileFollower::FileFollower(std::string followed, EventsFileReader::Position from)
    : path(std::move(followed)), watch(path) {
    if (path == "-" || follow::KindOf(path) == follow::FileKind::kFifo) {
        OpenStream();
    } else {
        Open(from);
    }
}

void FileFollower::CheckFollowable(const std::string& path) {
    if (path == "-") return;
    switch (follow::KindOf(path)) {
        case follow::FileKind::kDirectory:
            throw InputError(path + ": cannot read the events file: it is a directory");
        case follow::FileKind::kOther:
            throw InputError(path +
                             ": cannot follow the events file: it is a device or a socket (files, "
                             "FIFOs and standard input can be followed)");
        default:
            return;
    }
}

bool FileFollower::ArrivesAsStream(const std::string& path) {
    if (path == "-") return !follow::StandardInputIsRegularFile();
    return follow::KindOf(path) == follow::FileKind::kFifo;
}

void FileFollower::OpenStream() {
    stream.emplace(path);
    if (stream->Ended() && !stream->Failure().empty()) {
        throw InputError(EventsFileReader::DisplayName(path) +
                         ": cannot read the events file: " + stream->Failure());
    }
    current = Source();
}

void FileFollower::Open(EventsFileReader::Position from) {
    follow::OpenFile file(path);
    if (!file.IsOpen()) return;
    Source source;
    source.identity = file.Identity();
    source.position = from;
    const std::uint64_t kept = std::min<std::uint64_t>(from.offset, kRemembered);
    source.lastRead.assign(static_cast<std::size_t>(kept), '\0');
    if (file.ReadAt(from.offset - kept, source.lastRead.data(), source.lastRead.size()) != kept) {
        source.lastRead.clear();
    }
    source.watch = watch.WatchFile(file);
    source.file = std::move(file);
    current = std::move(source);
}

std::optional<int> FileFollower::ChangeDescriptor() const {
    if (stream) return stream->Descriptor();
    return watch.Descriptor();
}

std::optional<FileFollower::Clock::time_point> FileFollower::NextPoll() const {
    if (stream) {
        if (stream->Ended() || stream->Descriptor()) return std::nullopt;
        return lastPoll + kStreamPollInterval;
    }
    std::optional<Clock::time_point> due;
    if (old) due = std::min(oldHeard + kQuiet, oldSince + kLongestDrain);
    if (!watch.Serves())
        due = std::min(due.value_or(Clock::time_point::max()), lastPoll + kPollInterval);
    return due;
}

bool FileFollower::PollDue(Clock::time_point now) const {
    const auto due = NextPoll();
    return (due && now >= *due) || (stream ? stream->Ready() : watch.Pending());
}

FileFollower::Appended FileFollower::Poll() {
    Appended appended;
    const Clock::time_point now = Clock::now();
    lastPoll = now;
    if (stream) {
        ReadStream(appended);
        return appended;
    }
    watch.TakeChanges();
    watch.Retry();

    if (old) {
        if (Read(*old, appended)) oldHeard = now;
        if (now - oldHeard >= kQuiet || now - oldSince >= kLongestDrain) {
            Finish(*old, appended);
            old.reset();
        }
    }

    const std::optional<follow::FileIdentity> named = follow::IdentityOf(path);
    if (current &&
        (!named || (named->known && current->identity.known && *named != current->identity))) {
        Retire(appended);
    }
    if (!current && named) {
        // The old file back under its name (renamed away and back) goes on where it was.
        if (old && named->known && old->identity == *named) {
            current = std::move(old);
            old.reset();
        } else if (follow::KindOf(path) == follow::FileKind::kFifo) {
            // A FIFO made under the name is read as it arrives from now on.
            if (old) {
                Finish(*old, appended);
                old.reset();
            }
            OpenStream();
            ReadStream(appended);
            return appended;
        } else {
            Open({});
        }
    }
    if (!current) return appended;

    Source& source = *current;
    // Without file numbers a replaced file cannot be told from the open one: the name is opened
    // afresh, and the bytes before the read position tell.
    if (!source.identity.known) source.file = follow::OpenFile(path);
    bool again = source.file.Size() < source.position.offset;
    if (!again && !source.lastRead.empty()) {
        std::string before(source.lastRead.size(), '\0');
        again = source.file.ReadAt(source.position.offset - before.size(), before.data(),
                                   before.size()) != before.size() ||
                before != source.lastRead;
    }
    if (again) {
        source.position = {};
        source.partial.clear();
        source.lastRead.clear();
        source.overlong = false;
    }
    Read(source, appended);
    return appended;
}

void FileFollower::Retire(Appended& appended) {
    // One old file at a time: one that had the name before is read to its end now.
    if (old) {
        Finish(*old, appended);
        old.reset();
    }
    Read(*current, appended);
    old = std::move(current);
    current.reset();
    oldSince = oldHeard = Clock::now();
}

void FileFollower::Finish(Source& source, Appended& appended) {
    Read(source, appended);
    TakeUnfinished(source, appended);
    watch.Forget(source.watch);
}

void FileFollower::TakeUnfinished(Source& source, Appended& appended) {
    if (source.partial.empty()) return;
    std::string line = std::exchange(source.partial, std::string());
    const std::size_t length = line.size();
    line.resize(length + QuickEventLineParser::kPadding);
    Take(source, {std::string_view(line.data(), length)}, appended);
}

bool FileFollower::Read(Source& source, Appended& appended) {
    bool grew = false;
    for (std::uint64_t size = source.file.Size(); source.position.offset < size;) {
        std::string& text = source.partial;
        const std::size_t held = text.size();
        const std::size_t room = BlockLineSplitter::Want(held, source.overlong);
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(size - source.position.offset, room));
        // The parser reads a little past each line: the block is followed by padding.
        text.resize(held + want + QuickEventLineParser::kPadding);
        const std::size_t got =
            source.file.ReadAt(source.position.offset, text.data() + held, want);
        std::fill(text.begin() + static_cast<std::ptrdiff_t>(held + got), text.end(), '\0');
        if (got == 0) {
            text.resize(held);
            break;
        }
        grew = true;
        source.position.offset += got;
        Remember(source.lastRead, std::string_view(text).substr(held, got));
        TakeRead(source, held, got, appended);
    }
    // A large file's first read leaves a block's room behind; a followed file then grows by
    // lines, which need little. A long line still arriving keeps its room.
    if (source.partial.capacity() > kKeptRoom && source.partial.size() < kKeptRoom)
        source.partial.shrink_to_fit();
    return grew;
}

void FileFollower::ReadStream(Appended& appended) {
    if (stream->Ended()) return;
    Source& source = *current;
    // A writer faster than the program is read a block at a time, so that the loop around
    // answers in between; what is left keeps the stream ready.
    for (std::size_t taken = 0; taken < kBlock;) {
        std::string& text = source.partial;
        const std::size_t held = text.size();
        const std::size_t want = BlockLineSplitter::Want(held, source.overlong, kStreamChunk);
        text.resize(held + want + QuickEventLineParser::kPadding);
        const std::size_t got = stream->ReadSome(text.data() + held, want);
        std::fill(text.begin() + static_cast<std::ptrdiff_t>(held + got), text.end(), '\0');
        if (got == 0) {
            text.resize(held);
            break;
        }
        taken += got;
        source.position.offset += got;
        TakeRead(source, held, got, appended);
    }
    if (stream->Ended()) {
        if (!stream->Failure().empty()) {
            appended.errors.push_back(
                EventsFileReader::DisplayName(path) + ": read error after line " +
                std::to_string(source.position.lines) + ": " + stream->Failure());
        }
        TakeUnfinished(source, appended);
    }
    if (source.partial.capacity() > kKeptRoom && source.partial.size() < kKeptRoom)
        source.partial.shrink_to_fit();
}

void FileFollower::TakeRead(Source& source, std::size_t held, std::size_t got, Appended& appended) {
    std::string& text = source.partial;
    const std::size_t end = held + got;
    std::vector<std::string_view> lines;
    const std::size_t start =
        BlockLineSplitter::Split(text.data(), held, end, source.overlong, lines);
    Take(source, lines, appended);
    text.resize(end);
    text.erase(0, start);
    if (text.size() > EventsFileReader::kLongestLine) {
        ++source.position.lines;
        appended.errors.push_back(EventsFileReader::TooLongLine(path, source.position.lines));
        ++skipped;
        text.clear();
        source.overlong = true;
    }
}

void FileFollower::Take(Source& source, const std::vector<std::string_view>& lines,
                        Appended& appended) {
    if (lines.empty()) return;
    host::EventBatch events =
        EventsFileReader::ReadLines(path, source.position.lines, lines, [&](const InputError& e) {
            appended.errors.push_back(e.what());
            ++skipped;
        });
    source.position.lines += lines.size();
    appended.events.Append(std::move(events));
}

}  // namespace app
