#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/feed/EventsFileReader.h"
#include "app/feed/FileFollowerPlatform.h"
#include "host/events/EventBatch.h"

namespace app {

// Reads what is appended to an events file, as tail -F does. A line counts once its line feed
// has arrived; a malformed one is named and skipped. A file cut shorter than what was read is
// read again from its start, and so is one rewritten in place (its bytes before the read
// position are not those read last). When the name goes to another file (the followed one
// renamed, removed or replaced), the new file is read from its start at once, while the old one
// is still read until it has been quiet for kQuiet (at most kLongestDrain), so that what a
// logger writes before it reopens its file is not lost. While no file has the name, the
// follower waits for one. Standard input ("-") and a FIFO are read as they arrive instead: a
// FIFO's writers may come and go, one after another, while standard input ends with its end
// (its last line then needs no line feed). A line longer than EventsFileReader::kLongestLine
// is named and skipped once it has grown past that length, and the rest of it is passed over
// up to its line feed.
class FileFollower {
public:
    struct Appended {
        host::EventBatch events;
        // A malformed line, in the form a load error takes ("events.jsonl:12:3: ..."); the
        // line is skipped.
        std::vector<std::string> errors;
    };

    // Follows path from where a read of it stopped; from its start when the file is not there.
    FileFollower(std::string path, EventsFileReader::Position from = {});

    Appended Poll();

    // Throws InputError when path cannot be followed: a directory, a device or a socket (only
    // files, FIFOs and standard input can be).
    static void CheckFollowable(const std::string& path);
    // Whether path is read as it arrives rather than as a file: standard input, unless it is
    // redirected from a file, and a FIFO.
    static bool ArrivesAsStream(const std::string& path);

    // How the loop waits for the file. ChangeDescriptor, where the system notifies changes, is a
    // descriptor that becomes readable when the file may have changed: the loop calls Poll then.
    // NextPoll is when Poll is due even without a notification (the slow poll where nothing
    // notifies, or the end of a wait the follower keeps for itself); none when only a
    // notification can bring something new.
    using Clock = std::chrono::steady_clock;
    std::optional<int> ChangeDescriptor() const;
    std::optional<Clock::time_point> NextPoll() const;
    // Whether Poll is due at now: a notification waits, or NextPoll has come.
    bool PollDue(Clock::time_point now) const;

    // Whether no file has the name yet.
    bool Waiting() const noexcept { return !current; }
    // Whether nothing more can come: standard input has ended.
    bool Ended() const noexcept { return stream && stream->Ended(); }
    // The malformed lines skipped so far.
    std::size_t SkippedLines() const noexcept { return skipped; }

    // Without change notification the file is polled this often.
    static constexpr std::chrono::milliseconds kPollInterval{1000};
    // A renamed or replaced file is read until it has been quiet this long...
    static constexpr std::chrono::milliseconds kQuiet{1000};
    // ...or this long at most, for a writer that never stops.
    static constexpr std::chrono::milliseconds kLongestDrain{10000};
    // A stream without change notification is polled this often: a pipe costs little to ask.
    static constexpr std::chrono::milliseconds kStreamPollInterval{100};

private:
    // One file being read: the one with the name, or the one that had it.
    struct Source {
        follow::OpenFile file;
        follow::FileIdentity identity;
        EventsFileReader::Position position;
        std::string partial;   // the start of a line whose line feed has not arrived
        std::string lastRead;  // the bytes just before position.offset, as they were read
        int watch = -1;
        bool overlong = false;  // the rest of a line too long to read is being passed over
    };

    void Open(EventsFileReader::Position from);
    void OpenStream();
    void Retire(Appended& appended);
    void Finish(Source& source, Appended& appended);
    bool Read(Source& source, Appended& appended);
    void ReadStream(Appended& appended);
    // Takes the got bytes just read into source.partial after its held ones (and followed by
    // the parser's padding): the lines they end, and a line grown past the longest.
    void TakeRead(Source& source, std::size_t held, std::size_t got, Appended& appended);
    // A last line whose writer has gone, without its line feed: as whole as it will get.
    void TakeUnfinished(Source& source, Appended& appended);
    // Takes lines of source, each followed in memory by the parser's padding.
    void Take(Source& source, const std::vector<std::string_view>& lines, Appended& appended);

    std::string path;
    follow::ChangeWatch watch;
    std::optional<follow::InputStream> stream;  // standard input or a FIFO, read as it arrives
    std::optional<Source> current;
    std::optional<Source> old;
    Clock::time_point oldSince{};  // when the old file stopped having the name
    Clock::time_point oldHeard{};  // when it last grew
    Clock::time_point lastPoll{};
    std::size_t skipped = 0;
};

}  // namespace app
