#pragma once

#include <fstream>
#include <string>

#include "host/core/CallLog.h"

namespace app {

// Writes every host call the module makes, as it is made, one JSON object a line:
// {"call": "AddListener", "station": "pib.zarvolink.sdkeventsuite", "listener": "#3"}.
class TraceWriter {
public:
    // Opens the file; throws EnvironmentError when it cannot be written.
    explicit TraceWriter(const std::string& path);
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;
    // Stops listening to the call log.
    ~TraceWriter();

    // Hooks into the call log and starts recording.
    void Start();
    // Stops recording; the calls made meanwhile are not traced.
    void Pause();
    void Resume();
    // Throws EnvironmentError when writing failed.
    void Finish();

    static std::string Line(const host::HostCall& call);

private:
    std::string path;
    std::ofstream out;
};

}  // namespace app
