#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/cli/Action.h"
#include "app/feed/LivePlugins.h"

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
    std::string pngPath;    // "-": standard output
    std::string tracePath;  // "-": standard output
    bool dump = false;
    std::optional<std::string> locale;  // --locale NAME; else the environment's time category
    bool window = false;                // --window: the panel in a desktop window
    std::optional<LiveRate> live;       // --live RATE[:THREADS]
    bool follow = false;                // --follow: the events file's appended lines
    std::string dumpOnExitPath;         // --dump-on-exit FILE
    bool skipBadLines = false;          // --skip-bad-lines: a malformed line is named and skipped
    std::vector<std::string> pluginPaths;  // --plugin PATH, in the order given
    std::string listenPath;                // --listen PATH: a local socket for other programs
    std::string sendPath;                  // --send PATH: standard input's lines to that socket
    bool help = false;
    bool version = false;

    // Throws InputError for an unknown option, a missing or bad value, a bad action, or two
    // outputs on standard output.
    static Options Parse(const std::vector<std::string>& arguments);
    // The --help text, made from the same definitions the parser uses.
    static std::string Help();
    // The few lines shown on standard error when the program is run with no arguments.
    static std::string Usage();
    // "nelvara-host X.Y.Z".
    static std::string VersionLine();
    // Whether the panel stays open until the window closes or a stop signal.
    bool StaysOpen() const noexcept {
        return window || live || follow || !pluginPaths.empty() || !listenPath.empty();
    }
};

// --live's RATE[:THREADS]. Throws InputError for anything but a positive rate and, after a colon,
// a thread count from 1 to LiveRate::kMostThreads.
LiveRate ParseLiveRate(const std::string& text);

}  // namespace app
