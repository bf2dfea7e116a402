#include "app/cli/TimeLocale.h"

#include <cstdlib>
#include <locale>
#include <stdexcept>

#include "app/feed/InputError.h"

namespace app {
namespace {

// The variable the C library takes the time category from, and its value.
std::string EnvironmentSource() {
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        if (const char* value = std::getenv(variable); value && *value) {
            return std::string(variable) + "=" + value;
        }
    }
    return "the environment";
}

}  // namespace

std::optional<std::string> TimeLocale::Apply(const std::optional<std::string>& name) {
    std::locale chosen;
    try {
        chosen = name ? std::locale(*name) : std::locale("");
    } catch (const std::runtime_error&) {
        if (name) throw InputError("--locale: \"" + *name + "\" cannot be loaded");
        std::locale::global(std::locale::classic());
        return "the locale of " + EnvironmentSource() +
               " cannot be loaded; times are shown as in \"C\"";
    }
    std::locale::global(std::locale(std::locale::classic(), chosen, std::locale::time));
    return std::nullopt;
}

}  // namespace app
