#include "host/core/CallLog.h"

#include <atomic>
#include <mutex>
#include <sstream>
#include <unordered_map>

namespace host {
namespace {

std::mutex logMutex;
std::vector<HostCall> calls;
std::function<void(const HostCall&)> sink;

std::atomic<std::uint64_t> failableCalls{0};
std::atomic<std::uint64_t> failFrom{0};
std::atomic<bool> failEveryAfter{false};

// Initial-exec: the host library is linked, never opened late, so this is reached without a call.
__attribute__((tls_model("initial-exec"))) thread_local int hostInternalDepth = 0;

std::mutex namesMutex;
std::unordered_map<const void*, int> objectNames;

std::string ValueText(const CallValue& value) {
    struct Visitor {
        std::string operator()(std::int64_t v) const { return std::to_string(v); }
        std::string operator()(double v) const {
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

const CallValue* HostCall::Arg(const std::string& key) const {
    for (const auto& [k, v] : args) {
        if (k == key) return &v;
    }
    return nullptr;
}

std::atomic<bool> CallLog::recordingFlag{false};

void CallLog::StartRecording() {
    recordingFlag = true;
}
void CallLog::StopRecording() {
    recordingFlag = false;
}
bool CallLog::IsRecording() noexcept {
    return recordingFlag.load(std::memory_order_relaxed);
}
bool CallLog::HostInternal() noexcept {
    return hostInternalDepth > 0;
}

std::vector<HostCall> CallLog::Calls() {
    std::lock_guard lock(logMutex);
    return calls;
}

std::vector<std::string> CallLog::Names() {
    std::lock_guard lock(logMutex);
    std::vector<std::string> names;
    names.reserve(calls.size());
    for (const auto& call : calls) names.push_back(call.name);
    return names;
}

void CallLog::Clear() {
    std::lock_guard lock(logMutex);
    calls.clear();
}

void CallLog::SetSink(std::function<void(const HostCall&)> newSink) {
    std::lock_guard lock(logMutex);
    sink = std::move(newSink);
}

std::uint64_t CallLog::FailableCallCount() noexcept {
    return failableCalls.load();
}

void CallLog::FailCall(std::uint64_t nth, bool everyAfter) noexcept {
    failEveryAfter = everyAfter;
    failFrom = nth == 0 ? 0 : failableCalls.load() + nth;
}

void CallLog::ClearFailure() noexcept {
    failFrom = 0;
    failEveryAfter = false;
}

HostInternalScope::HostInternalScope() noexcept {
    ++hostInternalDepth;
}
HostInternalScope::~HostInternalScope() {
    --hostInternalDepth;
}

void CallLog::Note(const char* name, bool failable, const std::function<CallArgs()>& args) {
    if (hostInternalDepth > 0) return;
    if (recordingFlag.load(std::memory_order_relaxed)) {
        HostCall call{name, args ? args() : CallArgs{}};
        std::lock_guard lock(logMutex);
        if (sink) {
            sink(call);
        } else {
            calls.push_back(std::move(call));
        }
    }
    if (failable) Count(name);
}

void CallLog::Count(const char* name) {
    if (hostInternalDepth > 0) return;
    // Failable calls are a module's calls, made on the UI thread one at a time, so the count
    // takes no locked instruction: the width pass and a rebuild make one per event. It stays
    // atomic for readers on other threads.
    const std::uint64_t n = failableCalls.load(std::memory_order_relaxed) + 1;
    failableCalls.store(n, std::memory_order_relaxed);
    const std::uint64_t from = failFrom.load(std::memory_order_relaxed);
    if (from != 0 && (n == from || (n > from && failEveryAfter.load()))) {
        throw HostError(std::string("host call failed: ") + name);
    }
}

std::string ObjectName(const void* object) {
    if (!object) return "null";
    std::lock_guard lock(namesMutex);
    auto [it, inserted] = objectNames.try_emplace(object, static_cast<int>(objectNames.size()) + 1);
    return "#" + std::to_string(it->second);
}

}  // namespace host
