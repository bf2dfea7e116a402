#include "app/feed/QuickEventLineParser.h"

#include <simdjson.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "app/feed/JsonStringEscape.h"

namespace app {
namespace {

static_assert(QuickEventLineParser::kPadding >= simdjson::SIMDJSON_PADDING);

enum Field { kType, kTime, kText, kDetails, kFieldCount };

// The field a raw key names, or -1; a key with an escape names none here.
int FieldOf(const char* key) {
    if (std::memcmp(key, "type\"", 5) == 0) return kType;
    if (std::memcmp(key, "time\"", 5) == 0) return kTime;
    if (std::memcmp(key, "text\"", 5) == 0) return kText;
    if (std::memcmp(key, "details\"", 8) == 0) return kDetails;
    return -1;
}

// A word's eight bytes each 0x01, and each 0x80.
constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kHighs = 0x8080808080808080;

// Whether any of the eight bytes of word is zero.
constexpr bool AnyZeroByte(std::uint64_t word) {
    return ((word - kOnes) & ~word & kHighs) != 0;
}

// Whether the eight bytes of word are all printable ASCII that stands for itself in a JSON
// string: none a control, a quote, a backslash or past 0x7F.
constexpr bool PlainBytes(std::uint64_t word) {
    if ((word & kHighs) != 0) return false;
    // With every byte below 0x80, a byte below 0x20 borrows into its high bit.
    if (((word - 0x20 * kOnes) & kHighs) != 0) return false;
    return !AnyZeroByte(word ^ ('"' * kOnes)) && !AnyZeroByte(word ^ ('\\' * kOnes));
}

// Decodes the string whose contents start at text[0], up to its closing quote, in one pass from
// UTF-8 to UTF-16, as EventLineParser decodes it: escapes give the units they spell, so an
// escaped lone surrogate stays in the text. False wherever that parser would find fault.
bool DecodeString(std::string_view text, UString& out) {
    // A unit never takes less than one byte, so the bytes bound the units. A quote without a
    // backslash before it ends the string, so the bytes up to it bound them closely and the
    // string keeps no room it does not need.
    std::size_t bound = text.size();
    if (const void* quote = std::memchr(text.data(), '"', text.size())) {
        const auto at = static_cast<std::size_t>(static_cast<const char*>(quote) - text.data());
        if (at == 0 || text[at - 1] != '\\') bound = at;
    }
    out.resize(bound);
    char16_t* const begin = out.data();
    char16_t* o = begin;
    std::size_t i = 0;
    while (i < text.size()) {
        // Most of a text is plain ASCII: eight bytes at a time while it is.
        std::uint64_t word = 0;
        while (i + sizeof word <= text.size()) {
            std::memcpy(&word, text.data() + i, sizeof word);
            if (!PlainBytes(word)) break;
            for (std::size_t k = 0; k < sizeof word; ++k)
                o[k] = static_cast<unsigned char>(text[i + k]);
            o += sizeof word;
            i += sizeof word;
        }
        if (i == text.size()) break;
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
            *o++ = c;
            ++i;
            continue;
        }
        if (c == '"') {
            out.resize(static_cast<std::size_t>(o - begin));
            return true;
        }
        if (c < 0x20) return false;
        if (c == '\\') {
            const DecodedEscape escape = DecodeJsonEscape(text, i);
            if (escape.fault != EscapeFault::kNone) return false;
            *o++ = escape.unit;
            i += escape.length;
            continue;
        }
        char32_t cp = 0;
        const std::size_t length = host::DecodeUTF8At(text, i, cp);
        if (length == 0) return false;
        o += PutUTF16(cp, o);
        i += length;
    }
    return false;
}

// The rest of the line from a raw string's first byte.
std::string_view From(const char* raw, std::string_view line) {
    return {raw, static_cast<std::size_t>(line.data() + line.size() - raw)};
}

}  // namespace

struct QuickEventLineParser::Impl {
    simdjson::ondemand::parser parser;
};

QuickEventLineParser::QuickEventLineParser() : impl(new Impl) {}

bool QuickEventLineParser::Available() noexcept {
    return true;
}
QuickEventLineParser::~QuickEventLineParser() {
    delete impl;
}

bool QuickEventLineParser::TryParse(std::string_view line, ReportedEvent& reported) {
    namespace od = simdjson::ondemand;
    // A line that starts with a byte order mark is the careful parser's to judge.
    if (line.empty() || static_cast<unsigned char>(line[0]) == 0xEF) return false;
    od::document document;
    const simdjson::padded_string_view input(line.data(), line.size(), line.size() + kPadding);
    if (impl->parser.iterate(input).get(document)) return false;
    od::object object;
    if (document.get_object().get(object)) return false;

    bool seen[kFieldCount] = {};
    for (auto entry : object) {
        od::field field;
        if (std::move(entry).get(field)) return false;
        const int which = FieldOf(field.key().raw());
        if (which < 0 || seen[which]) return false;
        seen[which] = true;
        od::value value = field.value();
        if (which == kType) {
            std::int64_t type = 0;
            if (value.get_int64().get(type)) return false;
            if (type < std::numeric_limits<std::int32_t>::min() ||
                type > std::numeric_limits<std::int32_t>::max()) {
                return false;
            }
            reported.event.type = static_cast<std::int32_t>(type);
            continue;
        }
        simdjson::ondemand::raw_json_string raw;
        if (value.get_raw_json_string().get(raw)) return false;
        const std::string_view rest = From(raw.raw(), line);
        if (which == kTime) {
            // The time format has no escapes and no other characters than ASCII.
            const std::size_t end = rest.find('"');
            if (end == std::string_view::npos) return false;
            const auto time = EventLineParser::ParseTime(rest.substr(0, end));
            if (!time) return false;
            reported.event.time = *time;
            reported.hasTime = true;
        } else if (!DecodeString(rest,
                                 which == kText ? reported.event.text : reported.event.details)) {
            return false;
        }
    }
    if (!seen[kType] || !seen[kText]) return false;
    // Nothing may follow the object.
    const char* after = nullptr;
    return document.current_location().get(after) == simdjson::OUT_OF_BOUNDS;
}

}  // namespace app
