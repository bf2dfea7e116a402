#pragma once

#include <optional>
#include <string>

namespace app {

// The program formats times for people, so it takes the time category of the user's locale,
// and only that one: numbers and everything else keep their classic form.
class TimeLocale {
public:
    // Makes the global locale classic with the time category of the named locale, or of the
    // environment's (LC_ALL, LC_TIME, LANG) when no name is given. Throws InputError for a name
    // that cannot be loaded; for the environment's, keeps "C" and returns the warning to show.
    // POSIX, C.UTF-8 and C.utf8 are the C locale, on every platform, and never warn.
    static std::optional<std::string> Apply(const std::optional<std::string>& name);
};

}  // namespace app
