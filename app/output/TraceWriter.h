#pragma once

#include <string>

#include "app/output/OutputFile.h"
#include "host/core/CallLog.h"

namespace app {

// Writes every host call the module makes, as it is made, one JSON object a line:
// {"call": "AddListener", "station": "pib.zarvolink.sdkeventsuite", "listener": "#3"}.
class TraceWriter {
public:
    // Opens the output ("-" for standard output); throws EnvironmentError when it cannot.
    explicit TraceWriter(const std::string& path);
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;
    // Stops listening to the call log; an unfinished trace file goes.
    ~TraceWriter();

    // Hooks into the call log and starts recording.
    void Start();
    // Stops recording; the calls made meanwhile are not traced.
    void Pause();
    void Resume();
    // Completes the output; throws EnvironmentError when writing failed, std::bad_alloc when
    // memory ran out for a line.
    void Finish();

    static std::string Line(const host::HostCall& call);

private:
    OutputFile out;
    bool failed = false;
    bool outOfMemory = false;
};

}  // namespace app
