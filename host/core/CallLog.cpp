/*
 * Logs named calls with their arguments, renders them as text and sets the point from which
 * failable calls are to fail. The static CallLog functions keep no state here but forward to the
 * CallRecorder of the current host. A call enters through Note, which hands it to Record while
 * recording is on; Record then gives it to the sink or appends it to the list that Calls and Names
 * read. One mutex guards list and sink, another the object numbers.
 */
#include "host/core/CallLog.h"

#include <atomic>
#include <mutex>
#include <sstream>
#include <unordered_map>

#include "host/core/CallRecorder.h"
#include "host/core/Host.h"

namespace host {
namespace {

std::string ValueText(const CallValue& value) {
    struct Visitor {
        std::string operator()(std::int64_t v) const { return std::to_string(v); }
        std::string operator()(double v) const {
            // The stream's default six significant digits keep this short: 0.5 gives "0.5", where
            // std::to_string would give "0.500000", but 1234567.0 becomes "1.23457e+06".
            std::ostringstream s;
            s << v;
            return s.str();
        }
        std::string operator()(bool v) const { return v ? "true" : "false"; }
        std::string operator()(const std::string& v) const { return v; }
    };
    return std::visit(Visitor{}, value);
}

}  // namespace

std::string HostCall::ToString() const {
    std::string text = name + "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) text += ", ";
        text += args[i].first + "=" + ValueText(args[i].second);
    }
    return text + ")";
}

// The first match wins if a key repeats. The pointer leads into args, so it holds only while this
// HostCall lives and its args stay unchanged.
const CallValue* HostCall::Arg(const std::string& key) const {
    for (const auto& [k, v] : args) {
        if (k == key) return &v;
    }
    return nullptr;
}

// The calls that change the record may come as a program takes its host down (a trace that
// ends after the session): with no host there is nothing to change.
CallRecorder* Recorder() noexcept {
    Host* host = Host::Find();
    return host ? &host->Calls() : nullptr;
}

void CallLog::StartRecording() {
    // Asks Host::Current rather than Recorder, so a missing host is not quietly passed over as it
    // is when stopping.
    Host::Current().Calls().SetRecording(true);
}
void CallLog::StopRecording() {
    if (CallRecorder* recorder = Recorder()) recorder->SetRecording(false);
}
bool CallLog::IsRecording() noexcept {
    const CallRecorder* recorder = Recorder();
    return recorder && recorder->recording();
}
bool CallLog::Recording() noexcept {
    return IsRecording();
}

std::vector<HostCall> CallLog::Calls() {
    return Host::Current().Calls().Calls();
}

std::vector<std::string> CallLog::Names() {
    std::vector<std::string> names;
    // Calls returns a copy, so moving the names out leaves the log intact.
    for (auto& call : Calls()) names.push_back(std::move(call.name));
    return names;
}

void CallLog::Clear() {
    if (CallRecorder* recorder = Recorder()) recorder->Clear();
}

void CallLog::SetSink(std::function<void(const HostCall&)> newSink) {
    if (CallRecorder* recorder = Recorder()) recorder->SetSink(std::move(newSink));
}

std::uint64_t CallLog::FailableCallCount() noexcept {
    const CallRecorder* recorder = Recorder();
    return recorder ? recorder->FailableCallCount() : 0;
}

void CallLog::FailCall(std::uint64_t nth, bool everyAfter) noexcept {
    if (CallRecorder* recorder = Recorder()) recorder->FailCall(nth, everyAfter);
}

void CallLog::ClearFailure() noexcept {
    if (CallRecorder* recorder = Recorder()) recorder->ClearFailure();
}

void CallLog::Note(const char* name, bool failable, const std::function<CallArgs()>& args) {
    CallRecorder* recorder = Recorder();
    if (!recorder) return;
    // args runs only while recording, so building the arguments costs nothing otherwise. Recording
    // precedes counting, so the call is already logged should Count throw.
    if (recorder->recording()) recorder->Record(HostCall{name, args ? args() : CallArgs{}});
    if (failable) recorder->Count(name);
}

// CallLog::CountUnlessRecording is in Host.cpp, beside the current pointer it reads.

std::vector<HostCall> CallRecorder::Calls() const {
    std::lock_guard lock(logMutex);
    return calls;
}

void CallRecorder::Clear() {
    std::lock_guard lock(logMutex);
    calls.clear();
}

void CallRecorder::SetSink(std::function<void(const HostCall&)> newSink) {
    std::lock_guard lock(logMutex);
    sink = std::move(newSink);
}

void CallRecorder::Record(HostCall call) {
    std::lock_guard lock(logMutex);
    // With a sink set the list stops growing. The sink runs under logMutex, so calls from several
    // threads reach it one at a time.
    if (sink) {
        sink(call);
    } else {
        calls.push_back(std::move(call));
    }
}

void CallRecorder::FailCall(std::uint64_t nth, bool everyAfter) noexcept {
    failEveryAfter = everyAfter;
    // Turns a relative count into an absolute one: with 5 calls counted, nth = 2 stores 7. Zero
    // stores 0, as ClearFailure does.
    failFrom = nth == 0 ? 0 : failableCalls.load() + nth;
}

void CallRecorder::ClearFailure() noexcept {
    failFrom = 0;
    failEveryAfter = false;
}

void CallRecorder::Fail(const char* name) {
    throw HostError(std::string("host call failed: ") + name);
}

std::string CallRecorder::ObjectName(const void* object) {
    if (!object) return "null";
    std::lock_guard lock(namesMutex);
    // The size is read before insertion, so the first object becomes #1; a known address keeps its
    // number.
    auto [it, inserted] = objectNames.try_emplace(object, static_cast<int>(objectNames.size()) + 1);
    std::string name(1, '#');
    name += std::to_string(it->second);
    return name;
}

std::string ObjectName(const void* object) {
    if (!object) return "null";
    return Host::Current().Calls().ObjectName(object);
}

}  // namespace host
