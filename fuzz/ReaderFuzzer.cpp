// Feeds arbitrary bytes to the host program's input side: the whole input as an events file,
// and each of its lines as a --do action. Besides crashes, hangs and leaks, it fails when a line
// that was accepted, written back as JSON and read again, does not give the same event field by
// field.
#include <unistd.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli/Action.h"
#include "app/feed/EventLineParser.h"
#include "app/feed/EventsFileReader.h"
#include "app/feed/InputError.h"
#include "app/plugin/ConnectionReader.h"

namespace {

// An event as one line of an events file, every unit outside printable ASCII escaped, so that
// lone surrogates go back exactly as they came.
std::string EventLine(const SDKErrors::Event& event, bool withTime) {
    static const char kHex[] = "0123456789abcdef";
    const auto quoted = [](const UString& text) {
        std::string out = "\"";
        for (char16_t unit : text) {
            if (unit == u'"' || unit == u'\\') {
                out += '\\';
                out += static_cast<char>(unit);
            } else if (unit >= 0x20 && unit < 0x7F) {
                out += static_cast<char>(unit);
            } else {
                out += "\\u";
                for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
            }
        }
        return out + "\"";
    };
    std::string line = "{\"type\": " + std::to_string(event.type);
    if (withTime) {
        line += ", \"time\": \"" + boost::posix_time::to_iso_extended_string(event.time) + "\"";
    }
    line += ", \"text\": " + quoted(event.text) + ", \"details\": " + quoted(event.details);
    return line + "}";
}

void Check(bool holds, const char* what, const std::string& line) {
    if (holds) return;
    std::fprintf(stderr, "round trip broke %s for %s\n", what, line.c_str());
    std::abort();
}

void CheckSame(const SDKErrors::Event& a, const SDKErrors::Event& b, const std::string& line) {
    Check(a.type == b.type, "the type", line);
    Check(a.time == b.time || (a.time.is_not_a_date_time() && b.time.is_not_a_date_time()),
          "the time", line);
    Check(a.text == b.text, "the text", line);
    Check(a.details == b.details, "the details", line);
}

std::string ScratchPath() {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/nelvara-reader-fuzz-" +
           std::to_string(::getpid()) + ".jsonl";
}

void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    static const std::string path = ScratchPath();

    // The whole input as an events file: every event it gives must survive being written back.
    WriteFile(path, input);
    try {
        const std::vector<SDKErrors::Event> events = app::EventsFileReader::Read(path);
        std::string written;
        for (const auto& event : events) written += EventLine(event, true) + "\n";
        WriteFile(path, written);
        const std::vector<SDKErrors::Event> again = app::EventsFileReader::Read(path);
        Check(again.size() == events.size(), "the number of events", written);
        for (std::size_t i = 0; i < events.size(); ++i) CheckSame(events[i], again[i], written);
    } catch (const app::InputError&) {
    }

    // The input as one connection's bytes, whole and in pieces whose sizes the input's own bytes
    // choose (1 to 256): the same events, in order, and the same messages either way. Events
    // without a time are stamped as they are read, so their times are left out.
    {
        const auto read = [&input](bool pieces, std::vector<std::string>& problems) {
            app::ConnectionReader reader("fuzz#1");
            host::EventBatch events;
            for (std::size_t at = 0, k = 0; at < input.size(); ++k) {
                const std::size_t piece =
                    pieces ? 1 + static_cast<unsigned char>(input[k % input.size()]) : input.size();
                const std::size_t take = std::min(piece, input.size() - at);
                reader.Feed(input.substr(at, take), events, problems);
                at += take;
            }
            reader.End("the connection closed", problems);
            return events.ToEvents();
        };
        std::vector<std::string> wholeProblems, piecesProblems;
        std::vector<SDKErrors::Event> whole = read(false, wholeProblems);
        std::vector<SDKErrors::Event> inPieces = read(true, piecesProblems);
        Check(whole.size() == inPieces.size(), "the connection's number of events", "(input)");
        Check(wholeProblems == piecesProblems, "the connection's messages", "(input)");
        for (std::size_t i = 0; i < whole.size(); ++i) {
            inPieces[i].time = whole[i].time;
            CheckSame(whole[i], inPieces[i], "(input)");
        }
    }

    // Each line as an action; a report's event must survive too, its want of a time included.
    std::size_t start = 0;
    while (start <= input.size()) {
        const std::size_t end = std::min(input.find('\n', start), input.size());
        const std::string line(input.substr(start, end - start));
        start = end + 1;
        try {
            const app::Action action = app::Action::Parse(line);
            if (action.kind != app::Action::Kind::Report) continue;
            const std::string written = EventLine(action.report.event, action.report.hasTime);
            const app::ReportedEvent again = app::EventLineParser::Parse(written);
            Check(again.hasTime == action.report.hasTime, "the presence of a time", written);
            CheckSame(action.report.event, again.event, written);
        } catch (const app::InputError&) {
        }
    }
    return 0;
}
