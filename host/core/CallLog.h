#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "host/core/HostApi.h"

namespace host {

// The exception a host call raises when it fails (in this host: when a test asks it to).
class HostError : public std::runtime_error {
public:
    explicit HostError(const std::string& what) : std::runtime_error(what) {}
};

using CallValue = std::variant<std::int64_t, double, bool, std::string>;
using CallArgs = std::vector<std::pair<std::string, CallValue>>;

struct HOST_API HostCall {
    std::string name;
    CallArgs args;

    // "AddListener(station=pib.zarvolink.sdkeventsuite, listener=#3)"
    std::string ToString() const;
    const CallValue* Arg(const std::string& key) const;
};

// The record of every call a module makes into the host, in order, and the place where a test
// makes a chosen call fail. Counting always runs; the record is kept only while recording.
class HOST_API CallLog {
public:
    static void StartRecording();
    static void StopRecording();
    static bool IsRecording() noexcept;
    static std::vector<HostCall> Calls();
    static std::vector<std::string> Names();
    static void Clear();
    // Streams each call to sink as it is recorded, for a live trace of any length: while a sink
    // is set, calls go to it and are not kept for Calls().
    static void SetSink(std::function<void(const HostCall&)> sink);

    // Calls that may fail, counted since start.
    static std::uint64_t FailableCallCount() noexcept;
    // Makes the nth failable call from now (1 = the next) raise HostError; with everyAfter, every
    // later failable call raises too until ClearFailure.
    static void FailCall(std::uint64_t nth, bool everyAfter = false) noexcept;
    static void ClearFailure() noexcept;

    // Internal: called by every module-facing host operation.
    static void Note(const char* name, bool failable, const std::function<CallArgs()>& args);
    // Internal: true when a call need not be recorded, so its arguments are never built.
    static bool SkipsRecord() noexcept { return !Recording(); }
    // Internal: what a failable call costs while not recording, in one call into the host since
    // the width pass and a rebuild make one per event: counts it (raising a planned failure)
    // and returns true. While recording it returns false, and Note records and counts it.
    static bool CountUnlessRecording(const char* name);

private:
    static bool Recording() noexcept;
};

// Records one module call into the host. args is evaluated only while recording; when not
// recording the call costs a flag test and the failure count, with no function object built.
// A failable call raises HostError here, before it has any effect, when a failure is planned.
template <class ArgsFn>
void RecordCall(const char* name, ArgsFn&& args) {
    if (CallLog::CountUnlessRecording(name)) return;
    CallLog::Note(name, true, std::function<CallArgs()>(std::forward<ArgsFn>(args)));
}
inline void RecordCall(const char* name) {
    if (CallLog::CountUnlessRecording(name)) return;
    CallLog::Note(name, true, nullptr);
}
// For the calls a module makes from its destructors and tear-down, which must not raise.
template <class ArgsFn>
void RecordInfallibleCall(const char* name, ArgsFn&& args) {
    if (CallLog::SkipsRecord()) return;
    CallLog::Note(name, false, std::function<CallArgs()>(std::forward<ArgsFn>(args)));
}

// A stable short name for an object in the record ("#3"), numbered in order of first sight.
HOST_API std::string ObjectName(const void* object);

}  // namespace host
