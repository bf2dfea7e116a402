#include "app/cli/TimeLocale.h"

#include <cctype>
#include <cstdlib>
#include <locale>
#include <stdexcept>

#include "app/feed/InputError.h"

namespace app {
namespace {

// The variable the C library takes the time category from, with its value; none when no
// variable is set.
std::optional<std::pair<std::string, std::string>> EnvironmentVariable() {
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        if (const char* value = std::getenv(variable); value && *value) {
            return std::make_pair(std::string(variable), std::string(value));
        }
    }
    return std::nullopt;
}

// The C locale under its other names: POSIX, and C in UTF-8 (C.UTF-8, C.utf8), which has the
// C locale's time conventions. Not every C library can load these (Windows' knows only "C"),
// and none need be loaded.
bool IsTheCLocale(const std::string& name) {
    if (name == "C" || name == "POSIX") return true;
    if (name.rfind("C.", 0) != 0) return false;
    std::string codeset;
    for (const char c : name.substr(2)) {
        if (c != '-') codeset += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return codeset == "utf8";
}

}  // namespace

std::optional<std::string> TimeLocale::Apply(const std::optional<std::string>& name) {
    const auto environment = EnvironmentVariable();
    const std::optional<std::string> wanted =
        name ? name : environment ? std::optional(environment->second) : std::nullopt;
    if (!wanted || IsTheCLocale(*wanted)) {
        std::locale::global(std::locale::classic());
        return std::nullopt;
    }
    std::locale chosen;
    try {
        chosen = std::locale(*wanted);
    } catch (const std::runtime_error&) {
        if (name) throw InputError("--locale: \"" + *name + "\" cannot be loaded");
        std::locale::global(std::locale::classic());
        return "the locale of " + environment->first + "=" + environment->second +
               " cannot be loaded; times are shown as in \"C\"";
    }
    std::locale::global(std::locale(std::locale::classic(), chosen, std::locale::time));
    return std::nullopt;
}

}  // namespace app
