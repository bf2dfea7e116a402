/*
 * Loads events from a file or standard input, one JSON object to a line. Read streams the lines
 * and hands each, with its number, to ReadLine, which deals with byte-order marks, line ends and
 * blank lines before EventLineParser sees the rest. FileFollower calls ReadLine as well and can
 * start from the Position that Read fills in, so lines and byte offsets have to be counted alike
 * in both.
 */
#include "app/EventsFileReader.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/EventLineParser.h"
#include "app/InputError.h"

namespace app {
namespace {

constexpr std::string_view kUTF8ByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::string EventsFileReader::DisplayName(const std::string& path) {
    return path == "-" ? std::string("<stdin>") : path;
}

namespace {

// A column of 0 stands for the line as a whole and is left out: "events.jsonl:3: ..." instead of
// "events.jsonl:3:17: ...".
[[noreturn]] void Fail(const std::string& path, std::size_t number, const std::string& problem,
                       std::size_t column) {
    throw InputError(EventsFileReader::DisplayName(path) + ":" + std::to_string(number) + ":" +
                     (column ? std::to_string(column) + ":" : std::string()) + " " + problem);
}

}  // namespace

std::optional<SDKErrors::Event> EventsFileReader::ReadLine(const std::string& path,
                                                           std::size_t number,
                                                           std::string_view line) {
    std::size_t skipped = 0;
    if (number == 1) {
        // Tested before the search for NUL bytes, which UTF-16 text usually holds, so that the
        // more exact message wins.
        if (line.rfind("\xFF\xFE", 0) == 0 || line.rfind("\xFE\xFF", 0) == 0) {
            Fail(path, number,
                 "UTF-16 text (it starts with a UTF-16 byte-order mark); events files are UTF-8",
                 1);
        }
        // A byte-order mark, as some editors write at the start of UTF-8 files.
        if (line.rfind(kUTF8ByteOrderMark, 0) == 0) skipped = kUTF8ByteOrderMark.size();
    }
    if (const auto nul = line.find('\0'); nul != std::string::npos) {
        Fail(path, number, "a NUL byte, as in UTF-16 text; events files are UTF-8", nul + 1);
    }
    // Lines are cut at the line feed alone, so the carriage return of a CRLF end is still here.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(" \t", skipped) == std::string::npos) return std::nullopt;
    try {
        ReportedEvent reported = EventLineParser::Parse(line.substr(skipped));
        if (!reported.hasTime) {
            reported.event.time = boost::posix_time::microsec_clock::local_time();
        }
        return std::move(reported.event);
    } catch (const EventLineError& e) {
        Fail(path, number, e.Problem(), e.Column() ? e.Column() + skipped : 0);
    }
}

std::vector<SDKErrors::Event> EventsFileReader::Read(const std::string& path, Position* end) {
    std::ifstream file;
    std::istream* in = &std::cin;
    if (path != "-") {
        std::error_code ec;
        if (std::filesystem::is_directory(path, ec)) {
            throw InputError(path + ": cannot read the events file: it is a directory");
        }
        // Binary mode keeps carriage returns, so offset counts the bytes as they lie in the file.
        file.open(path, std::ios::binary);
        if (!file) {
            throw InputError(path + ": cannot read the events file: " + std::strerror(errno));
        }
        in = &file;
    }
    std::vector<SDKErrors::Event> events;
    std::string line;
    std::size_t number = 0;
    std::uint64_t offset = 0;
    while (std::getline(*in, line)) {
        ++number;
        // A last line without a line feed sets eof, and then no byte is added for one: "a\nb"
        // brings offset to 2 and then to 3.
        offset += line.size() + (in->eof() ? 0 : 1);
        if (auto event = ReadLine(path, number, line)) events.push_back(std::move(*event));
    }
    // The loop also ends at a plain end of file; only bad tells that reading failed.
    if (in->bad() || (path != "-" && file.bad())) {
        throw InputError(DisplayName(path) + ": read error after line " + std::to_string(number));
    }
    if (end) *end = {offset, number};
    return events;
}

}  // namespace app
