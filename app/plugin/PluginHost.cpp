/*
 * Runs a list of plug-in libraries through loading, starting, stopping and unloading. Start moves
 * each library into running and its reporter into reporters; Stop and Unload then walk running
 * backwards. A plug-in's stop function is code inside its library, so stopping has to come before
 * unloading. The reporters outlive running, which lets Reported still count after Unload.
 */
#include "app/plugin/PluginHost.h"

#include <exception>

#include "app/plugin/PluginLibrary.h"
#include "app/plugin/PluginReporter.h"
#include "app/session/EnvironmentError.h"

namespace app {

struct PluginHost::Running {
    std::unique_ptr<PluginLibrary> library;
    NelvaraPluginStopFunction stop = nullptr;
    PluginReporter* reporter = nullptr;
    bool started = false;
};

PluginHost::PluginHost(std::vector<std::string> paths) : paths(std::move(paths)) {}

PluginHost::~PluginHost() {
    Unload();
}

void PluginHost::Start() {
    running.reserve(paths.size());
    reporters.reserve(paths.size());
    for (const std::string& path : paths) {
        // Does not return: it takes down the plug-ins already in running, then throws. A library
        // not yet moved there is unloaded by its own unique_ptr as the exception leaves the loop.
        const auto fail = [this, &path](const std::string& reason) {
            Stop();
            Unload();
            throw EnvironmentError("--plugin " + path + ": " + reason);
        };
        auto library = std::make_unique<PluginLibrary>(path);
        if (!library->Loaded()) fail("cannot load it: " + library->Problem());
        // The C entries come as plain addresses; converting them back is the loader's way.
        const auto start =
            reinterpret_cast<NelvaraPluginStartFunction>(library->Entry("NelvaraPluginStart"));
        const auto stop =
            reinterpret_cast<NelvaraPluginStopFunction>(library->Entry("NelvaraPluginStop"));
        if (!start) fail("it exports no NelvaraPluginStart");
        if (!stop) fail("it exports no NelvaraPluginStop");
        reporters.push_back(std::make_unique<PluginReporter>());
        // Entered as not started before its code runs, so a failure in start gets the library
        // unloaded without its stop function being called.
        running.push_back({std::move(library), stop, reporters.back().get(), false});
        int status = 0;
        try {
            status = start(reporters.back()->Get());
        } catch (...) {
            fail("NelvaraPluginStart failed with an exception");
        }
        if (status != 0) {
            // A plug-in whose start failed is not stopped: it never ran.
            running.back().reporter->Stop();
            fail("NelvaraPluginStart returned " + std::to_string(status));
        }
        running.back().started = true;
    }
}

void PluginHost::Stop() noexcept {
    for (auto it = running.rbegin(); it != running.rend(); ++it) {
        if (!it->started) continue;
        // Cleared before the call, so a later Stop, such as the one in Unload, does not stop the
        // plug-in twice.
        it->started = false;
        try {
            it->stop();
        } catch (...) {
            // A C++ plug-in's exception must not end the closing of the others.
        }
        // The reporter is closed only after the plug-in's own stop has returned or thrown.
        it->reporter->Stop();
    }
}

void PluginHost::Unload() noexcept {
    Stop();
    for (auto it = running.rbegin(); it != running.rend(); ++it) it->library->Unload();
    running.clear();
}

std::size_t PluginHost::Reported() const noexcept {
    std::size_t total = 0;
    for (const auto& reporter : reporters) total += reporter->Reported();
    return total;
}

// An index past the last reporter throws std::out_of_range.
const NelvaraReporter* PluginHost::Reporter(std::size_t index) const {
    return reporters.at(index)->Get();
}

}  // namespace app
