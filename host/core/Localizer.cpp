/*
 * Looks up texts by key in the current host's catalogue and replaces that catalogue as a whole.
 * GetString records the call and host::LocalizedText does not, but both end in Text.
 * LocalizerCatalogue is the friend through which the free functions reach the localizer's private
 * members. Lookups and replacement take the same mutex.
 */
#include "host/core/Localizer.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "host/core/CallLog.h"
#include "host/core/Host.h"
#include "host/core/LocalizedText.h"

class LocalizerCatalogue {
public:
    static UString Text(const char* key) { return Localizer::Get().Text(key); }
    static void Replace(std::unordered_map<std::string, std::string> entries) {
        Localizer& localizer = Localizer::Get();
        std::lock_guard lock(localizer.mutex);
        localizer.catalogue = std::move(entries);
    }
};

Localizer& Localizer::Get() {
    return host::Host::Current().Localiser();
}

UString Localizer::GetString(const char* key) const {
    host::RecordCall("Localize", [&] { return host::CallArgs{{"key", std::string(key)}}; });
    return Text(key);
}

UString host::LocalizedText(const char* key) {
    return LocalizerCatalogue::Text(key);
}

UString Localizer::Text(const char* key) const {
    const std::string_view whole(key);
    // Only the first '=' splits the key: "$$$/A=x=y" gives the name "$$$/A" and the fallback
    // "x=y". Without one, the whole key is the name and the fallback is empty.
    const std::size_t eq = whole.find('=');
    const std::string_view name = whole.substr(0, eq);
    const std::string_view fallback =
        eq == std::string_view::npos ? std::string_view() : whole.substr(eq + 1);
    {
        std::lock_guard lock(mutex);
        if (auto it = catalogue.find(std::string(name)); it != catalogue.end()) {
            // Converted while the lock is held, since a replacement would destroy the entry's
            // text.
            return host::FromUTF8(it->second);
        }
    }
    return host::FromUTF8(fallback);
}

namespace host {

void LoadCatalogueText(const std::string& text, const std::string& origin) {
    // Entries are gathered aside, so a malformed line throws with the old catalogue still in
    // place.
    std::unordered_map<std::string, std::string> entries;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // getline leaves the carriage return of a CRLF line ending, which would otherwise end up
        // in the text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0) {
            throw std::runtime_error(origin + ":" + std::to_string(number) +
                                     ": expected name=text");
        }
        // A repeated name keeps its last text, and "name=" stores an empty text that still
        // overrides the fallback.
        entries[line.substr(0, eq)] = line.substr(eq + 1);
    }
    LocalizerCatalogue::Replace(std::move(entries));
}

void LoadCatalogue(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error(path + ": cannot read the catalogue: " + std::strerror(errno));
    std::ostringstream text;
    text << file.rdbuf();
    LoadCatalogueText(text.str(), path);
}

void ClearCatalogue() {
    LocalizerCatalogue::Replace({});
}

}  // namespace host
