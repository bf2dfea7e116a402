/*
 * Tails an events file by polling it and parsing its lines as they are completed. Poll first
 * drains a file that has lost the name, then checks which file has the name now, moves the open
 * one aside with Retire if that has changed, and reads what is new through Read and Take. current
 * is the file under the name and old the one before it; each carries its own position, unfinished
 * line and last bytes read. NextPoll, PollDue and WaitUntilDue tell the loop when to call Poll.
 */
#include "app/FileFollower.h"

#include <algorithm>
#include <utility>

#include "app/InputError.h"

namespace app {

namespace {

// Enough of the end of what was read to tell a file rewritten in place from the same one grown.
constexpr std::size_t kRemembered = 256;
// A file is read in blocks of this size, so that a large one is not held whole.
constexpr std::size_t kBlock = std::size_t{8} << 20;

// With 200 bytes kept and 100 more read, 44 are cut from the front of the 300. The bytes must come
// in file order and without gaps, because Poll compares the result with what lies just before the
// read position.
void Remember(std::string& lastRead, std::string_view read) {
    if (read.size() >= kRemembered) {
        lastRead.assign(read.substr(read.size() - kRemembered));
        return;
    }
    lastRead += read;
    if (lastRead.size() > kRemembered) lastRead.erase(0, lastRead.size() - kRemembered);
}

}  // namespace

// watch is built from the member path, as followed has been moved from by then; path must
// therefore be declared before watch.
FileFollower::FileFollower(std::string followed, EventsFileReader::Position from)
    : path(std::move(followed)), watch(path) {
    Open(from);
}

void FileFollower::Open(EventsFileReader::Position from) {
    follow::OpenFile file(path);
    if (!file.IsOpen()) return;
    Source source;
    source.identity = file.Identity();
    source.position = from;
    // kept is at most the offset, so from.offset - kept cannot wrap: offset 1000 reads 256 bytes
    // from 744, and offset 100 reads 100 bytes from 0.
    const std::uint64_t kept = std::min<std::uint64_t>(from.offset, kRemembered);
    source.lastRead.assign(static_cast<std::size_t>(kept), '\0');
    if (file.ReadAt(from.offset - kept, source.lastRead.data(), source.lastRead.size()) != kept) {
        source.lastRead.clear();
    }
    // Must come before the move below, which takes the file's contents away.
    source.watch = watch.WatchFile(file);
    source.file = std::move(file);
    current = std::move(source);
}

std::optional<int> FileFollower::ChangeDescriptor() const {
    return watch.Descriptor();
}

std::optional<FileFollower::Clock::time_point> FileFollower::NextPoll() const {
    std::optional<Clock::time_point> due;
    // The old file is finished once it has been quiet for kQuiet or kept for kLongestDrain,
    // whichever comes first.
    if (old) due = std::min(oldHeard + kQuiet, oldSince + kLongestDrain);
    if (!watch.Serves())
        due = std::min(due.value_or(Clock::time_point::max()), lastPoll + kPollInterval);
    return due;
}

bool FileFollower::PollDue(Clock::time_point now) const {
    const auto due = NextPoll();
    return (due && now >= *due) || watch.Pending();
}

void FileFollower::WaitUntilDue(std::chrono::milliseconds longest) const {
    if (const auto due = NextPoll()) {
        // Rounded up, since a wait cut down to whole milliseconds would end before the poll is
        // due: 0.4 ms becomes 1 ms. An overdue poll gives 0 or less, and there is no wait.
        const auto until = std::chrono::ceil<std::chrono::milliseconds>(*due - Clock::now());
        longest = std::min(longest, until);
    }
    if (longest.count() > 0) watch.Wait(longest);
}

FileFollower::Appended FileFollower::Poll() {
    Appended appended;
    const Clock::time_point now = Clock::now();
    lastPoll = now;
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
    // A name that is gone retires the file in either case; a different identity does so only when
    // both are known.
    if (current &&
        (!named || (named->known && current->identity.known && *named != current->identity))) {
        Retire(appended);
    }
    if (!current && named) Open({});
    if (!current) return appended;

    Source& source = *current;
    // Without file numbers a replaced file cannot be told from the open one: the name is opened
    // afresh, and the bytes before the read position tell.
    if (!source.identity.known) source.file = follow::OpenFile(path);
    bool again = source.file.Size() < source.position.offset;
    // lastRead ends at the read position and is never longer than it, so the offset below does not
    // go under 0.
    if (!again && !source.lastRead.empty()) {
        std::string before(source.lastRead.size(), '\0');
        again = source.file.ReadAt(source.position.offset - before.size(), before.data(),
                                   before.size()) != before.size() ||
                before != source.lastRead;
    }
    if (again) {
        // partial goes too, or the start of an old line would be joined to the first new one.
        source.position = {};
        source.partial.clear();
        source.lastRead.clear();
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
    // A moved-from optional still holds a value, and Poll tests current to decide whether to open
    // the name again.
    current.reset();
    oldSince = oldHeard = Clock::now();
}

void FileFollower::Finish(Source& source, Appended& appended) {
    Read(source, appended);
    // Its writer has gone: a last line without its line feed is as whole as it will get.
    if (!source.partial.empty()) {
        const std::string line = std::exchange(source.partial, std::string());
        Take(source, line, appended);
    }
    watch.Forget(source.watch);
}

bool FileFollower::Read(Source& source, Appended& appended) {
    bool grew = false;
    // The size is taken once, so a writer that keeps appending cannot hold the loop; later bytes
    // wait for the next call.
    for (std::uint64_t size = source.file.Size(); source.position.offset < size;) {
        std::string chunk(static_cast<std::size_t>(
                              std::min<std::uint64_t>(size - source.position.offset, kBlock)),
                          '\0');
        chunk.resize(source.file.ReadAt(source.position.offset, chunk.data(), chunk.size()));
        if (chunk.empty()) break;
        grew = true;
        source.position.offset += chunk.size();
        Remember(source.lastRead, chunk);
        source.partial += chunk;
        std::size_t start = 0;
        for (auto feed = source.partial.find('\n'); feed != std::string::npos;
             feed = source.partial.find('\n', start)) {
            // The view points into partial, so the lines taken are erased only after the loop.
            // From "a\nb\nc", a and b are taken and c stays.
            Take(source, std::string_view(source.partial).substr(start, feed - start), appended);
            start = feed + 1;
        }
        source.partial.erase(0, start);
    }
    return grew;
}

void FileFollower::Take(Source& source, std::string_view line, Appended& appended) {
    // Blank and malformed lines count as well, so the number in a message is the line's place in
    // the file.
    ++source.position.lines;
    try {
        if (auto event = EventsFileReader::ReadLine(path, source.position.lines, line)) {
            appended.events.push_back(std::move(*event));
        }
    } catch (const InputError& e) {
        appended.errors.push_back(e.what());
        ++skipped;
    }
}

}  // namespace app
