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

std::string EventsFileReader::DisplayName(const std::string& path) {
    return path == "-" ? std::string("<stdin>") : path;
}

std::vector<SDKErrors::Event> EventsFileReader::Read(const std::string& path) {
    std::ifstream file;
    std::istream* in = &std::cin;
    if (path != "-") {
        std::error_code ec;
        if (std::filesystem::is_directory(path, ec)) {
            throw InputError(path + ": cannot read the events file: it is a directory");
        }
        file.open(path, std::ios::binary);
        if (!file) {
            throw InputError(path + ": cannot read the events file: " + std::strerror(errno));
        }
        in = &file;
    }
    std::vector<SDKErrors::Event> events;
    std::string line;
    std::size_t number = 0;
    while (std::getline(*in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        try {
            ReportedEvent reported = EventLineParser::Parse(line);
            if (!reported.hasTime) {
                reported.event.time = boost::posix_time::microsec_clock::local_time();
            }
            events.push_back(std::move(reported.event));
        } catch (const InputError& e) {
            throw InputError(DisplayName(path) + ":" + std::to_string(number) + ": " + e.what());
        }
    }
    if (in->bad() || (path != "-" && file.bad())) {
        throw InputError(DisplayName(path) + ": read error after line " + std::to_string(number));
    }
    return events;
}

}  // namespace app
