// The yardstick for reading an events file: simdjson's own pass over the file on one thread,
// taking every field of every line (the type as an integer, the time parsed to a ptime, the
// text and the details unescaped), with none of the host's checks or storage. The host
// program's run from the same file to its first PNG is measured against it.
//
//   parse_pass_bench FILE   prints {"seconds": S, "events": N, "bytes": B} for one pass, the
//                           file's read included

#include <simdjson.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace {

// The digits of text[at, at + count) as a number.
int Digits(std::string_view text, std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) value = value * 10 + (text[i] - '0');
    return value;
}

// "2024-12-31T23:59:07.999999", as the bench writes its times.
boost::posix_time::ptime ParseTime(std::string_view text) {
    using namespace boost::posix_time;
    if (text.size() < 19) return ptime();
    const boost::gregorian::date day(static_cast<unsigned short>(Digits(text, 0, 4)),
                                     static_cast<unsigned short>(Digits(text, 5, 2)),
                                     static_cast<unsigned short>(Digits(text, 8, 2)));
    int micro = 0;
    if (text.size() > 20) {
        const std::size_t count = std::min<std::size_t>(text.size() - 20, 6);
        micro = Digits(text, 20, count);
        for (std::size_t k = count; k < 6; ++k) micro *= 10;
    }
    return ptime(day, hours(Digits(text, 11, 2)) + minutes(Digits(text, 14, 2)) +
                          seconds(Digits(text, 17, 2)) + microseconds(micro));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: parse_pass_bench FILE\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    simdjson::padded_string json;
    if (simdjson::padded_string::load(argv[1]).get(json)) {
        std::perror(argv[1]);
        return 1;
    }
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document_stream stream;
    if (parser.iterate_many(json, json.size()).get(stream)) {
        std::fprintf(stderr, "%s: not a stream of JSON documents\n", argv[1]);
        return 1;
    }
    std::size_t events = 0;
    std::uint64_t checksum = 0;  // so that nothing taken can be left out
    for (auto document : stream) {
        simdjson::ondemand::object object;
        if (document.get_object().get(object)) return 1;
        for (auto field : object) {
            std::string_view key;
            if (field.unescaped_key().get(key)) return 1;
            if (key == "type") {
                std::int64_t type = 0;
                if (field.value().get_int64().get(type)) return 1;
                checksum += static_cast<std::uint64_t>(type);
            } else if (key == "time") {
                std::string_view text;
                if (field.value().get_string().get(text)) return 1;
                checksum += static_cast<std::uint64_t>(
                    (ParseTime(text) - boost::posix_time::ptime(boost::gregorian::date(2000, 1, 1)))
                        .total_microseconds());
            } else {
                std::string_view text;
                if (field.value().get_string().get(text)) return 1;
                checksum += text.size();
            }
        }
        ++events;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("{\"seconds\": %.6f, \"events\": %zu, \"bytes\": %zu, \"checksum\": %llu}\n",
                seconds, events, json.size(), static_cast<unsigned long long>(checksum));
    return 0;
}
