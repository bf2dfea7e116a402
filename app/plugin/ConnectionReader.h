#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "host/events/EventBatch.h"

namespace app {

// One connection's stream of events-file lines, read as its bytes arrive in whatever pieces the
// system hands them over. Complete lines become events in the order sent; a bad line is named
// ("NAME:LINE:COL: problem", as the events file's are) and skipped. A line longer than
// kLongestLine is named and skipped up to its line feed, without being held whole, and a line
// still unfinished when the connection ends is named and dropped.
class ConnectionReader {
public:
    static constexpr std::size_t kLongestLine = 1 << 20;

    // name is how messages name the connection ("/run/events.sock#3").
    explicit ConnectionReader(std::string name);

    // The events of the lines that bytes completed go to the end of events, and the messages
    // of the bad ones to the end of problems.
    void Feed(std::string_view bytes, host::EventBatch& events, std::vector<std::string>& problems);
    // The connection is over: a line without its line feed is named, with how it ended
    // ("the connection closed"), and dropped.
    void End(const std::string& how, std::vector<std::string>& problems);

    std::size_t Lines() const noexcept { return lines; }
    const std::string& Name() const noexcept { return name; }

private:
    void TakeLines(std::string_view text, host::EventBatch& events,
                   std::vector<std::string>& problems);
    void ReadLines(host::EventBatch& events, std::vector<std::string>& problems);

    std::string name;
    std::string held;       // the unfinished line so far
    std::size_t lines = 0;  // the lines taken so far
    bool skipping = false;  // an over-long line is being skipped up to its line feed
    std::vector<std::string_view> pending;
    std::size_t pendingFirst = 0;
    std::string chunk;
};

}  // namespace app
