#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "include/nelvara/plugin.h"

namespace app {

class PluginLibrary;
class PluginReporter;

// The plug-ins given with --plugin: loaded and started in order on the UI thread, stopped in the
// reverse order, and unloaded once the program has written what it shows of them.
class PluginHost {
public:
    explicit PluginHost(std::vector<std::string> paths);
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;
    // Stops and unloads whatever is still running.
    ~PluginHost();

    // Loads and starts each plug-in. A library that does not load, lacks an entry, or whose
    // start fails stops the ones already started and throws EnvironmentError naming its path
    // and the reason.
    void Start();
    // Stops the started plug-ins, the last started first; their reporters refuse from then on.
    void Stop() noexcept;
    // Unloads the libraries, the last loaded first; stops them first if need be.
    void Unload() noexcept;

    bool Empty() const noexcept { return paths.empty(); }
    // The events all plug-ins have reported so far.
    std::size_t Reported() const noexcept;
    // The reporter handed to the index-th started plug-in.
    const NelvaraReporter* Reporter(std::size_t index) const;

private:
    struct Running;

    std::vector<std::string> paths;
    std::vector<Running> running;
    // Kept until the host goes, past the libraries' unloading: a stray late call still finds
    // its reporter, which refuses it.
    std::vector<std::unique_ptr<PluginReporter>> reporters;
};

}  // namespace app
