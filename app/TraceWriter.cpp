#include "app/TraceWriter.h"

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "app/EnvironmentError.h"

namespace app {

TraceWriter::TraceWriter(const std::string& path) : path(path), out(path, std::ios::binary) {
    if (!out) throw EnvironmentError(path + ": cannot write the trace: " + std::strerror(errno));
}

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
    host::CallLog::SetSink([this](const host::HostCall& call) { out << Line(call) << '\n'; });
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
    out.flush();
    if (!out) throw EnvironmentError(path + ": writing the trace failed");
}

}  // namespace app
