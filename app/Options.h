#pragma once

#include <string>
#include <vector>

#include "app/Action.h"

namespace app {

// The host program's command line, checked in full before anything is loaded.
struct Options {
    std::string eventsPath;  // empty: no events file; "-": standard input
    int edition = 0;         // the host's application type
    bool japanese = false;   // --language ja
    int width = 640;
    int height = 240;
    std::string modulePath;  // empty: the library beside the program
    std::vector<Action> actions;
    std::string pngPath;
    std::string tracePath;
    bool dump = false;

    // Throws InputError for an unknown option, a missing or bad value, or a bad action.
    static Options Parse(const std::vector<std::string>& arguments);
    static const char* Usage();
};

}  // namespace app
