#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/core/CallLog.h"

namespace host {

// A host's record of the calls a module makes into it, its count of failable calls and the
// failure planned among them, and the short names it gives objects. CallLog is its face.
class CallRecorder {
public:
    bool recording() const noexcept { return recordingFlag.load(std::memory_order_relaxed); }
    void SetRecording(bool on) noexcept { recordingFlag = on; }
    std::vector<HostCall> Calls() const;
    void Clear();
    void SetSink(std::function<void(const HostCall&)> sink);
    void Record(HostCall call);

    std::uint64_t FailableCallCount() const noexcept { return failableCalls.load(); }
    void FailCall(std::uint64_t nth, bool everyAfter) noexcept;
    void ClearFailure() noexcept;
    // Counts a failable call, raising the failure planned for it. Failable calls are a
    // module's calls, made on the UI thread one at a time, so the count takes no locked
    // instruction: the width pass and a rebuild make one per event. It stays atomic for
    // readers on other threads.
    void Count(const char* name) {
        const std::uint64_t n = failableCalls.load(std::memory_order_relaxed) + 1;
        failableCalls.store(n, std::memory_order_relaxed);
        const std::uint64_t from = failFrom.load(std::memory_order_relaxed);
        if (from != 0 && (n == from || (n > from && failEveryAfter.load()))) Fail(name);
    }

    std::string ObjectName(const void* object);

private:
    [[noreturn]] static void Fail(const char* name);

    // What every call reads first, together.
    std::atomic<bool> recordingFlag{false};
    std::atomic<bool> failEveryAfter{false};
    std::atomic<std::uint64_t> failableCalls{0};
    std::atomic<std::uint64_t> failFrom{0};

    mutable std::mutex logMutex;
    std::vector<HostCall> calls;
    std::function<void(const HostCall&)> sink;

    std::mutex namesMutex;
    std::unordered_map<const void*, int> objectNames;
};

}  // namespace host
