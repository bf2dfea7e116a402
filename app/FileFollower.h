#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/EventsFileReader.h"
#include "host/events/SDKErrors.h"

namespace app {

// Reads what is appended to an events file after it was loaded, as tail -f does. A line counts
// once its line feed has arrived. A file cut shorter than what was read is read again from its
// start, and so is a new file put in its place under the same name: one with another file
// number, or, where the system gives none, one whose bytes before the read position are not
// those read last. While no file has the name, nothing is read.
class FileFollower {
public:
    struct Appended {
        std::vector<SDKErrors::Event> events;
        // A malformed line, in the form a load error takes ("events.jsonl:12:3: ..."); the
        // line is skipped.
        std::vector<std::string> errors;
    };

    // Follows path from where a read of it stopped.
    FileFollower(std::string path, EventsFileReader::Position from);

    Appended Poll();

    // How the loop waits for the file. ChangeDescriptor, where the system notifies changes, is a
    // descriptor that becomes readable when the file may have changed: the loop calls Poll then.
    // NextPoll is when Poll is due even without a notification (the slow poll where nothing
    // notifies, or the end of a wait the follower keeps for itself); none when only a
    // notification can bring something new.
    using Clock = std::chrono::steady_clock;
    std::optional<int> ChangeDescriptor() const;
    std::optional<Clock::time_point> NextPoll() const;

    // Without change notification the file is polled this often.
    static constexpr std::chrono::milliseconds kPollInterval{250};

private:
    std::string path;
    EventsFileReader::Position position;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool known = false;
    Clock::time_point lastPoll{};
    std::string partial;   // the start of a line whose line feed has not arrived
    std::string lastRead;  // the bytes just before position.offset, as they were read
};

}  // namespace app
