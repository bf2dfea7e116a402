#pragma once

#include <atomic>
#include <cstddef>

#include "include/nelvara/plugin.h"

namespace app {

// The reporter one plug-in is handed: its reports go into the host's event buffer from whatever
// thread makes them, and once the plug-in is stopped they are refused. It outlives the plug-in's
// library, so that a late call finds it whole.
class PluginReporter {
public:
    PluginReporter();
    PluginReporter(const PluginReporter&) = delete;
    PluginReporter& operator=(const PluginReporter&) = delete;

    const NelvaraReporter* Get() const noexcept { return &reporter; }
    // Every later report is answered NELVARA_REPORT_STOPPED.
    void Stop() noexcept { stopped.store(true); }
    std::size_t Reported() const noexcept { return reported.load(); }

private:
    static int Report(const NelvaraReporter* self, int type, const char* text,
                      const char* details) noexcept;
    static int ReportAt(const NelvaraReporter* self, int type, const char* time, const char* text,
                        const char* details) noexcept;

    NelvaraReporter reporter;
    std::atomic<bool> stopped{false};
    std::atomic<std::size_t> reported{0};
};

}  // namespace app
