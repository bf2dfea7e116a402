/*
 * Looks a text up by key, converts it to UTF-8 and fills in the count.
 */
#include "app/window/ProgramTexts.h"

#include "host/core/LocalizedText.h"

namespace app::window {

std::string ProgramText(const char* key, std::size_t count) {
    std::string text = host::ToUTF8(host::LocalizedText(key));
    const std::string number = std::to_string(count);
    // Searching resumes after the inserted digits, never inside them.
    for (std::size_t at = text.find("^0"); at != std::string::npos;
         at = text.find("^0", at + number.size())) {
        text.replace(at, 2, number);
    }
    return text;
}

}  // namespace app::window
