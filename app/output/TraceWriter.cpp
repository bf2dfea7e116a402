#include "app/output/TraceWriter.h"

#include <new>
#include <nlohmann/json.hpp>

namespace app {

TraceWriter::TraceWriter(const std::string& path) : out(path, "the trace") {}

TraceWriter::~TraceWriter() {
    host::CallLog::StopRecording();
    host::CallLog::SetSink(nullptr);
}

std::string TraceWriter::Line(const host::HostCall& call) {
    nlohmann::ordered_json line;
    line["call"] = call.name;
    for (const auto& [key, value] : call.args) {
        std::visit([&, &key = key](const auto& v) { line[key] = v; }, value);
    }
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void TraceWriter::Start() {
    // The sink runs inside the module's calls, so it throws nothing; after a failed write it
    // writes no more, and Finish reports the failure.
    host::CallLog::SetSink([this](const host::HostCall& call) {
        if (failed) return;
        try {
            failed = !out.TryWrite(Line(call) + '\n');
        } catch (const std::bad_alloc&) {
            failed = outOfMemory = true;
        }
    });
    host::CallLog::StartRecording();
}

void TraceWriter::Pause() {
    host::CallLog::StopRecording();
}

void TraceWriter::Resume() {
    host::CallLog::StartRecording();
}

void TraceWriter::Finish() {
    host::CallLog::StopRecording();
    host::CallLog::SetSink(nullptr);
    if (outOfMemory) throw std::bad_alloc();
    out.Commit();
}

}  // namespace app
