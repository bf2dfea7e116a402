/*
 * Turns one line of JSON into a ReportedEvent while keeping the UTF-16 units of its strings. Scan
 * walks the bytes, decodes the string tokens itself and leaves a skeleton in which each is
 * replaced by its index. Parse hands that skeleton to the JSON library for the structure, then
 * uses the indices to fetch names and values from the scanned strings, so both must come from the
 * same Scan. ParseTime reports a bad time with nullopt, which Parse turns into an InputError like
 * its other failures.
 */
#include "app/EventLineParser.h"

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <charconv>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/InputError.h"

namespace app {
namespace {

// Takes an index that counts from 0 and names the byte column from 1, so index 0 is "column 1".
std::string Column(std::size_t i) {
    return "column " + std::to_string(i + 1);
}

// Gives -1 for a character that is no hex digit, which ReadHex4 turns into an error.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Four hex digits at line[i]; throws when they are not there.
char16_t ReadHex4(std::string_view line, std::size_t i) {
    if (i + 4 > line.size()) throw InputError("truncated \\u escape at " + Column(i - 2));
    unsigned value = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        const int digit = HexValue(line[i + k]);
        if (digit < 0) throw InputError("bad \\u escape at " + Column(i - 2));
        // Each digit moves the earlier ones up by four bits: 00e9 goes 0, 0, 14, 14 * 16 + 9 =
        // 233. Four digits reach at most 65535, which fits a char16_t.
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return static_cast<char16_t>(value);
}

// The line with each string token replaced by its number ("0", "1", ...) and the tokens decoded
// to UTF-16 in that order. The JSON library then checks the structure, and the values are looked
// up here, with lone surrogates kept.
struct ScannedLine {
    std::string skeleton;
    std::vector<UString> strings;
};

// {"text": "a"} gives the skeleton {"0": "1"} and the strings text and a. Names and values share
// one numbering, in the order they stand in the line.
ScannedLine Scan(std::string_view line) {
    ScannedLine scanned;
    scanned.skeleton.reserve(64);
    std::size_t i = 0;
    while (i < line.size()) {
        char32_t cp = 0;
        if (line[i] != '"') {
            // Outside strings only the encoding is checked here; whether the bytes make sense as
            // JSON is left to the library, which gets them unchanged.
            if (host::DecodeUTF8At(line, i, cp) == 0) {
                throw InputError("invalid UTF-8 sequence at " + Column(i));
            }
            scanned.skeleton.push_back(line[i++]);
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
            // The library never sees the contents of a string, so JSON's ban on raw control
            // characters has to be kept here. The cast matters where char is signed: bytes from
            // 0x80 up would be negative and count as below 0x20.
            if (static_cast<unsigned char>(c) < 0x20) {
                throw InputError("control character in a string at " + Column(i));
            }
            if (c != '\\') {
                const std::size_t length = host::DecodeUTF8At(line, i, cp);
                if (length == 0) throw InputError("invalid UTF-8 sequence at " + Column(i));
                host::AppendCodePoint(value, cp);
                i += length;
                continue;
            }
            // A backslash at the very end has nothing to escape. Leaving the loop with closed
            // still false reports the string as unterminated.
            if (i + 1 >= line.size()) break;
            const char escape = line[i + 1];
            // Both characters are passed at once, so the u case finds its digits at i, and the
            // error for a bad escape goes back 2 to name the backslash.
            i += 2;
            switch (escape) {
                case '"':
                    value.push_back(u'"');
                    break;
                case '\\':
                    value.push_back(u'\\');
                    break;
                case '/':
                    value.push_back(u'/');
                    break;
                case 'b':
                    value.push_back(u'\b');
                    break;
                case 'f':
                    value.push_back(u'\f');
                    break;
                case 'n':
                    value.push_back(u'\n');
                    break;
                case 'r':
                    value.push_back(u'\r');
                    break;
                case 't':
                    value.push_back(u'\t');
                    break;
                case 'u': {
                    // Pairs and lone halves alike go in as the units they spell.
                    value.push_back(ReadHex4(line, i));
                    i += 4;
                    break;
                }
                default:
                    throw InputError("bad escape \\" + std::string(1, escape) + " at " +
                                     Column(i - 2));
            }
        }
        if (!closed) throw InputError("unterminated string starting at " + Column(start));
        // The number is taken before the push, so it is the index this string is about to get.
        scanned.skeleton += '"' + std::to_string(scanned.strings.size()) + '"';
        scanned.strings.push_back(std::move(value));
    }
    return scanned;
}

// Scan wrote each string token of the skeleton as a decimal index into strings, so stoul and at
// both succeed for a token of the same line.
const UString& StringOf(const ScannedLine& scanned, const nlohmann::json& token) {
    return scanned.strings.at(std::stoul(token.get_ref<const std::string&>()));
}

// Digits of exactly count characters at text[i], as a number; -1 when they are not there.
int Digits(std::string_view text, std::size_t i, std::size_t count) {
    // The callers ask for 2 or 4 digits, so the value stays below 10000 and cannot overflow.
    if (i + count > text.size()) return -1;
    int value = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const char c = text[i + k];
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::optional<boost::posix_time::ptime> EventLineParser::ParseTime(std::string_view text) {
    using namespace boost::posix_time;
    if (text == "not-a-date-time") return ptime(boost::date_time::not_a_date_time);
    if (text == "+infinity") return ptime(boost::date_time::pos_infin);
    if (text == "-infinity") return ptime(boost::date_time::neg_infin);
    // YYYY-MM-DDThh:mm:ss[.fraction]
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
    // time_duration would take 25 hours and carry them into the next day, so the ranges are
    // checked before it is built. A leap second, written as 60, is refused as well.
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    std::int64_t micros = 0;
    if (text.size() > 19) {
        if (text[19] != '.' || text.size() == 20) return std::nullopt;
        // The first digit after the point is worth 100000 microseconds: .5 gives 500000, and .123
        // gives 100000 + 20000 + 3000 = 123000. After six digits scale is 0, so further ones add
        // nothing but must still be digits.
        std::int64_t scale = 100000;
        for (std::size_t k = 20; k < text.size(); ++k) {
            const char c = text[k];
            if (c < '0' || c > '9') return std::nullopt;
            // Digits beyond the microsecond are dropped: the record keeps microseconds.
            micros += (c - '0') * scale;
            scale /= 10;
        }
    }
    // The date constructor checks the calendar, and its exceptions for a bad year, month or day
    // derive from std::out_of_range. 2023-02-29 passes the checks above and ends as nullopt here.
    try {
        const boost::gregorian::date date(static_cast<unsigned short>(year),
                                          static_cast<unsigned short>(month),
                                          static_cast<unsigned short>(day));
        return ptime(date, time_duration(hour, minute, second) + microseconds(micros));
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
}

ReportedEvent EventLineParser::Parse(std::string_view line) {
    const ScannedLine scanned = Scan(line);
    nlohmann::json object;
    try {
        object = nlohmann::json::parse(scanned.skeleton);
    } catch (const nlohmann::json::parse_error& e) {
        std::string what = e.what();
        // Drops the bracketed tag that the library puts in front of its messages.
        if (const auto at = what.find("] "); at != std::string::npos) what.erase(0, at + 2);
        throw InputError("malformed JSON: " + what);
    }
    if (!object.is_object()) throw InputError("expected a JSON object");

    ReportedEvent reported;
    bool hasType = false, hasText = false;
    // The keys are Scan's numbers, so a name that stands twice in the line still arrives as two
    // entries. Names are compared once decoded, so one spelled with escapes matches too.
    for (const auto& [key, value] : object.items()) {
        const std::string name = host::ToUTF8(scanned.strings.at(std::stoul(key)));
        if (name == "type") {
            // The library stores a non-negative integer as unsigned, and that is compared in
            // unsigned 64 bits because a value above the signed range would turn negative in
            // get<std::int64_t>. 2147483647 fits and 2147483648 does not; 3.0 is refused too,
            // being a floating-point number to the library.
            const bool fits =
                value.is_number_integer() &&
                (value.is_number_unsigned()
                     ? value.get<std::uint64_t>() <=
                           static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())
                     : value.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                           value.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max());
            if (!fits) throw InputError("field \"type\" must be a 32-bit integer");
            reported.event.type = value.get<std::int32_t>();
            hasType = true;
        } else if (name == "time") {
            if (!value.is_string()) throw InputError("field \"time\" must be a string");
            const std::string text = host::ToUTF8(StringOf(scanned, value));
            const auto time = ParseTime(text);
            if (!time) {
                throw InputError("field \"time\" is not an ISO 8601 local time: \"" + text + "\"");
            }
            reported.event.time = *time;
            reported.hasTime = true;
        } else if (name == "text" || name == "details") {
            if (!value.is_string()) throw InputError("field \"" + name + "\" must be a string");
            (name == "text" ? reported.event.text : reported.event.details) =
                StringOf(scanned, value);
            // A details field that comes after text must not clear the flag. Only presence counts,
            // so an empty text is accepted.
            hasText = hasText || name == "text";
        }
    }
    if (!hasType) throw InputError("missing field \"type\"");
    if (!hasText) throw InputError("missing field \"text\"");
    return reported;
}

}  // namespace app
