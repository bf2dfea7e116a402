#pragma once

#include <cstddef>
#include <string>

namespace app::window {

// The window's own texts (its title, a box's note) in the host's language: key reads
// "$$$/Name=English default" as the host's localiser takes it, "^0" in the text standing for
// count. Looking them up is the program's business, not the module's: it is not recorded as a
// call of the module's.
std::string ProgramText(const char* key, std::size_t count = 0);

}  // namespace app::window
