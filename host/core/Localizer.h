#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

#include "host/core/HostApi.h"
#include "host/core/UString.h"

namespace host {
class Host;
}

// The host's localiser. A key reads "$$$/Vorentas/Handlers/Events/Word=Default": the part before
// "=" names the text in the current language's catalogue, the part after it is the English
// default, used when the catalogue has no entry.
class HOST_API Localizer {
public:
    // The current host's localiser.
    static Localizer& Get();

    UString GetString(const char* key) const;

    Localizer(const Localizer&) = delete;
    Localizer& operator=(const Localizer&) = delete;

private:
    friend class LocalizerCatalogue;
    friend class host::Host;
    Localizer() = default;

    // Beneath GetString, and what host::LocalizedText (host/core/LocalizedText.h) reads.
    UString Text(const char* key) const;

    mutable std::mutex mutex;
    std::unordered_map<std::string, std::string> catalogue;  // name -> UTF-8 text
};

namespace host {

// Loads and drops catalogues: plain UTF-8 files of name=text lines; blank lines and lines
// starting with '#' are skipped. Throws std::runtime_error naming the file and line on error.
HOST_API void LoadCatalogue(const std::string& path);
HOST_API void LoadCatalogueText(const std::string& text, const std::string& origin = "<text>");
HOST_API void ClearCatalogue();

}  // namespace host
