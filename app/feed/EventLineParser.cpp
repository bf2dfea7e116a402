#include "app/feed/EventLineParser.h"

#include <algorithm>
#include <boost/date_time/c_local_time_adjustor.hpp>
#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <charconv>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/feed/InputError.h"
#include "app/feed/JsonStringEscape.h"

namespace app {
namespace {

// The line with each string token replaced by its number ("0", "1", ...) and the tokens decoded
// to UTF-16 in that order. The JSON library then checks the structure, and the values are looked
// up here, with lone surrogates kept. Each token's place in both texts maps a position the
// library reports back to a byte of the line.
struct ScannedLine {
    struct Token {
        std::size_t lineStart, lineEnd;          // the quoted token in the line
        std::size_t skeletonStart, skeletonEnd;  // its number in the skeleton
    };
    std::string skeleton;
    std::vector<UString> strings;
    std::vector<Token> tokens;

    // The 1-based column in the line of the skeleton's byte at offset.
    std::size_t ColumnOf(std::size_t offset) const {
        std::size_t line = offset;
        for (const Token& token : tokens) {
            if (token.skeletonStart > offset) break;
            line = offset < token.skeletonEnd ? token.lineStart
                                              : token.lineEnd + (offset - token.skeletonEnd);
        }
        return line + 1;
    }
};

constexpr char32_t kByteOrderMark = 0xFEFF;

ScannedLine Scan(std::string_view line) {
    ScannedLine scanned;
    scanned.skeleton.reserve(64);
    std::size_t i = 0;
    while (i < line.size()) {
        char32_t cp = 0;
        if (line[i] != '"') {
            const std::size_t length = host::DecodeUTF8At(line, i, cp);
            if (length == 0) throw EventLineError("invalid UTF-8 sequence", i + 1);
            if (cp == kByteOrderMark) {
                throw EventLineError("byte-order mark (U+FEFF) outside a string", i + 1);
            }
            scanned.skeleton.append(line.substr(i, length));
            i += length;
            continue;
        }
        const std::size_t start = i++;
        UString value;
        bool closed = false;
        while (i < line.size()) {
            const char c = line[i];
            if (c == '"') {
                closed = true;
                ++i;
                break;
            }
            if (static_cast<unsigned char>(c) < 0x20) {
                throw EventLineError("control character in a string", i + 1);
            }
            if (c != '\\') {
                const std::size_t length = host::DecodeUTF8At(line, i, cp);
                if (length == 0) throw EventLineError("invalid UTF-8 sequence", i + 1);
                char16_t units[2];
                value.append(units, PutUTF16(cp, units));
                i += length;
                continue;
            }
            const DecodedEscape escape = DecodeJsonEscape(line, i);
            switch (escape.fault) {
                case EscapeFault::kNone:
                    break;
                case EscapeFault::kCutShort:
                    throw EventLineError("unterminated string", start + 1);
                case EscapeFault::kUnknown:
                    throw EventLineError("bad escape \\" + std::string(1, line[i + 1]), i + 1);
                case EscapeFault::kShortHex:
                    throw EventLineError("truncated \\u escape", i + 1);
                case EscapeFault::kBadHex:
                    throw EventLineError("bad \\u escape", i + 1);
            }
            value.push_back(escape.unit);
            i += escape.length;
        }
        if (!closed) throw EventLineError("unterminated string", start + 1);
        const std::size_t skeletonStart = scanned.skeleton.size();
        scanned.skeleton += '"' + std::to_string(scanned.strings.size()) + '"';
        scanned.tokens.push_back({start, i, skeletonStart, scanned.skeleton.size()});
        scanned.strings.push_back(std::move(value));
    }
    return scanned;
}

// The JSON library's account of a syntax error, without its own position and its view of the
// skeleton ("last read: ..."), which would mislead.
std::string SyntaxProblem(const nlohmann::json::parse_error& e) {
    std::string what = e.what();
    if (const auto at = what.find(": "); at != std::string::npos) what.erase(0, at + 2);
    if (const auto last = what.find("; last read: '"); last != std::string::npos) {
        const auto end = what.find("'", last + 14);
        what.erase(last, end == std::string::npos ? std::string::npos : end + 1 - last);
    }
    return "malformed JSON: " + what;
}

// Digits of exactly count characters at text[i], as a number; -1 when they are not there.
int Digits(std::string_view text, std::size_t i, std::size_t count) {
    if (i + count > text.size()) return -1;
    int value = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const char c = text[i + k];
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The zone a time ends with, as loggers write it: "Z" for UTC, or an offset from it, "+hh:mm",
// "-hh:mm", "+hhmm" or "-hhmm". length is 0 for a local time without a zone; none when the
// end is neither a zone nor part of a time.
struct ZoneOffset {
    std::size_t length = 0;
    int minutes = 0;  // east of UTC
};

std::optional<ZoneOffset> ReadZone(std::string_view text) {
    if (text.size() > 19 && text.back() == 'Z') return ZoneOffset{1, 0};
    for (const std::size_t length : {std::size_t{6}, std::size_t{5}}) {
        if (text.size() < 19 + length) continue;
        const std::size_t at = text.size() - length;
        const char sign = text[at];
        if (sign != '+' && sign != '-') continue;
        if (length == 6 && text[at + 3] != ':') return std::nullopt;
        const int hours = Digits(text, at + 1, 2), minutes = Digits(text, at + length - 2, 2);
        if (hours < 0 || minutes < 0 || hours > 23 || minutes > 59) return std::nullopt;
        return ZoneOffset{length, (sign == '-' ? -1 : 1) * (hours * 60 + minutes)};
    }
    return ZoneOffset{};
}

// A moment in UTC as the process's time zone (TZ honoured) shows it. The zone's offset is taken
// at that moment, or, before 1970 and after 2999, where the system's calendar does not go on
// every platform, at the nearest moment it does.
boost::posix_time::ptime UTCToLocal(boost::posix_time::ptime utc) {
    using namespace boost::posix_time;
    static const ptime first(boost::gregorian::date(1970, 1, 2));
    static const ptime last(boost::gregorian::date(2999, 12, 31));
    const ptime probe = std::clamp(utc, first, last);
    try {
        return utc + (boost::date_time::c_local_adjustor<ptime>::utc_to_local(probe) - probe);
    } catch (const std::exception&) {
        // A system that cannot say its offset: the time stays as written in UTC.
        return utc;
    }
}
}  // namespace

std::optional<boost::posix_time::ptime> EventLineParser::ParseTime(std::string_view text) {
    using namespace boost::posix_time;
    if (text == "not-a-date-time") return ptime(boost::date_time::not_a_date_time);
    if (text == "+infinity") return ptime(boost::date_time::pos_infin);
    if (text == "-infinity") return ptime(boost::date_time::neg_infin);
    // YYYY-MM-DDThh:mm:ss[.fraction][Z|+hh:mm|-hh:mm|+hhmm|-hhmm]
    if (text.size() < 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':') {
        return std::nullopt;
    }
    const int year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
    const int hour = Digits(text, 11, 2), minute = Digits(text, 14, 2),
              second = Digits(text, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0) {
        return std::nullopt;
    }
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    const std::optional<ZoneOffset> zone = ReadZone(text);
    if (!zone) return std::nullopt;
    const std::string_view clock = text.substr(0, text.size() - zone->length);
    std::int64_t micros = 0;
    if (clock.size() > 19) {
        if (clock[19] != '.' || clock.size() == 20) return std::nullopt;
        std::int64_t scale = 100000;
        for (std::size_t k = 20; k < clock.size(); ++k) {
            const char c = clock[k];
            if (c < '0' || c > '9') return std::nullopt;
            // Digits beyond the microsecond are dropped: the record keeps microseconds.
            micros += (c - '0') * scale;
            scale /= 10;
        }
    }
    try {
        const boost::gregorian::date date(static_cast<unsigned short>(year),
                                          static_cast<unsigned short>(month),
                                          static_cast<unsigned short>(day));
        const ptime written(date, time_duration(hour, minute, second) + microseconds(micros));
        if (!zone->length) return written;
        const ptime local = UTCToLocal(written - minutes(zone->minutes));
        // Shifted past the calendar's first or last day, the time cannot be kept.
        if (local.is_special() || local.date().is_special()) return std::nullopt;
        return local;
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
}

ReportedEvent EventLineParser::Parse(std::string_view line) {
    ScannedLine scanned = Scan(line);
    nlohmann::ordered_json object;
    try {
        object = nlohmann::ordered_json::parse(scanned.skeleton);
    } catch (const nlohmann::json::parse_error& e) {
        // The library counts the bytes it has read, the faulty one included.
        throw EventLineError(SyntaxProblem(e), scanned.ColumnOf(e.byte > 0 ? e.byte - 1 : 0));
    } catch (const nlohmann::json::exception& e) {
        // A number beyond a double ("1e400"), which the library tells apart from syntax.
        std::string what = e.what();
        if (const auto at = what.find("] "); at != std::string::npos) what.erase(0, at + 2);
        throw EventLineError("malformed JSON: " + what, 0);
    }
    if (!object.is_object()) throw EventLineError("expected a JSON object", 1);

    // In the line's order, so that of a field given twice the last one counts.
    ReportedEvent reported;
    bool hasType = false, hasText = false;
    for (const auto& field : object.items()) {
        // Named rather than bound, so that the lambda below may use them.
        const std::string& key = field.key();
        const nlohmann::ordered_json& value = field.value();
        const std::size_t token = std::stoul(key);
        const std::string name = host::ToUTF8(scanned.strings.at(token));
        const std::size_t column = scanned.tokens.at(token).lineStart + 1;
        const auto valueString = [&]() -> UString& {
            if (!value.is_string()) {
                throw EventLineError("field \"" + name + "\" must be a string", column);
            }
            return scanned.strings.at(std::stoul(value.get_ref<const std::string&>()));
        };
        if (name == "type") {
            const bool fits =
                value.is_number_integer() &&
                (value.is_number_unsigned()
                     ? value.get<std::uint64_t>() <=
                           static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())
                     : value.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                           value.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max());
            if (!fits) throw EventLineError("field \"type\" must be a 32-bit integer", column);
            reported.event.type = value.get<std::int32_t>();
            hasType = true;
        } else if (name == "time") {
            const std::string text = host::ToUTF8(valueString());
            const auto time = ParseTime(text);
            if (!time) {
                throw EventLineError(
                    "field \"time\" is not an ISO 8601 local time: \"" + text + "\"", column);
            }
            reported.event.time = *time;
            reported.hasTime = true;
        } else if (name == "text" || name == "details") {
            // The strings are this line's alone: a long text is moved, never copied.
            (name == "text" ? reported.event.text : reported.event.details) =
                std::move(valueString());
            hasText = hasText || name == "text";
        }
    }
    if (!hasType) throw EventLineError("missing field \"type\"", 0);
    if (!hasText) throw EventLineError("missing field \"text\"", 0);
    return reported;
}

}  // namespace app
