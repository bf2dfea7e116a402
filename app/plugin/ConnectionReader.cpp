/*
 * Cuts a byte stream that arrives in arbitrary pieces into lines and passes them in runs to
 * EventsFileReader. Feed joins the tail kept in held with the new bytes, TakeLines splits the
 * result at line feeds, and ReadLines parses the views gathered in pending. Those views point into
 * chunk, so they must be used up before chunk is refilled. The count in lines runs on across
 * pieces and includes skipped lines, so that messages keep the right numbers.
 */
#include "app/plugin/ConnectionReader.h"

#include <cstring>

#include "app/feed/EventsFileReader.h"
#include "app/feed/QuickEventLineParser.h"

namespace app {
namespace {

constexpr std::size_t kPadding = QuickEventLineParser::kPadding;

std::string TooLong(const std::string& name, std::size_t line) {
    return name + ":" + std::to_string(line) + ": a line longer than " +
           std::to_string(ConnectionReader::kLongestLine) + " bytes; skipped up to its line feed";
}

}  // namespace

ConnectionReader::ConnectionReader(std::string name) : name(std::move(name)) {}

void ConnectionReader::Feed(std::string_view bytes, host::EventBatch& events,
                            std::vector<std::string>& problems) {
    // The skipped line was counted when it was named, so its line feed adds nothing to lines.
    if (skipping) {
        const auto feed = bytes.find('\n');
        if (feed == std::string_view::npos) return;
        skipping = false;
        bytes.remove_prefix(feed + 1);
    }
    const auto last = bytes.rfind('\n');
    if (last == std::string_view::npos) {
        // No line ends here: the bytes wait with the unfinished line, unless that grows too long.
        if (held.size() + bytes.size() > kLongestLine) {
            problems.push_back(TooLong(name, ++lines));
            std::string().swap(held);
            skipping = true;
            return;
        }
        held.append(bytes);
        return;
    }
    // The lines this piece completes are read from one copy, followed by the padding the quick
    // parser reads ahead into.
    chunk.clear();
    chunk.reserve(held.size() + last + 1 + kPadding);
    chunk.append(held);
    chunk.append(bytes.substr(0, last + 1));
    const std::size_t complete = chunk.size();
    // The padding lies past complete, so TakeLines does not see it as text.
    chunk.append(kPadding, '\0');
    held.clear();
    TakeLines(std::string_view(chunk.data(), complete), events, problems);

    const std::string_view rest = bytes.substr(last + 1);
    if (rest.size() > kLongestLine) {
        problems.push_back(TooLong(name, ++lines));
        skipping = true;
    } else {
        held.assign(rest);
    }
}

void ConnectionReader::TakeLines(std::string_view text, host::EventBatch& events,
                                 std::vector<std::string>& problems) {
    pending.clear();
    pendingFirst = lines;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (const void* found = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
        const char* feed = static_cast<const char*>(found);
        const auto length = static_cast<std::size_t>(feed - p);
        // Feed measures only unfinished tails, so a line that passes the limit in the very piece
        // that ends it is caught here.
        if (length > kLongestLine) {
            // Read the lines before it, so that every line keeps its number.
            ReadLines(events, problems);
            problems.push_back(TooLong(name, lines + 1));
            pendingFirst = lines + 1;
        } else {
            pending.emplace_back(p, length);
        }
        ++lines;
        p = feed + 1;
    }
    ReadLines(events, problems);
}

void ConnectionReader::ReadLines(host::EventBatch& events, std::vector<std::string>& problems) {
    if (pending.empty()) return;
    host::EventBatch read = EventsFileReader::ReadLines(
        name, pendingFirst, pending,
        [&problems](const InputError& e) { problems.emplace_back(e.what()); });
    events.Append(std::move(read));
    pending.clear();
}

void ConnectionReader::End(const std::string& how, std::vector<std::string>& problems) {
    // A remainder of only spaces, tabs or carriage returns is dropped without a message.
    if (!held.empty() && held.find_first_not_of(" \t\r") != std::string::npos) {
        problems.push_back(name + ":" + std::to_string(lines + 1) + ": " + how +
                           " in the middle of a line; the line is dropped");
    }
    std::string().swap(held);
    skipping = false;
}

}  // namespace app
