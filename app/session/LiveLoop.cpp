#include "app/session/LiveLoop.h"

#include <algorithm>
#include <ostream>
#include <thread>

#include "app/session/HostSession.h"
#include "host/core/SpareMemory.h"
#include "host/events/SDKErrors.h"
#include "host/messaging/UIQueue.h"

namespace app {

LiveLoop::LiveLoop(HostSession& session, std::optional<LiveRate> rate,
                         std::optional<FileFollower> followed, std::ostream& errors)
    : session(session),
      errors(errors),
      pump([&session] { session.Settle(); }),
      follower(std::move(followed)) {
    if (rate) plugins = std::make_unique<LivePlugins>(*rate);
}

LiveLoop::~LiveLoop() {
    if (plugins) plugins->Stop();
}

bool LiveLoop::Tick() {
    const auto now = PacedPump::Clock::now();
    if (follower && follower->PollDue(now)) {
        FileFollower::Appended appended = follower->Poll();
        for (const std::string& error : appended.errors) {
            errors << "nelvara-host: " << error << std::endl;
        }
        if (!appended.events.Empty()) {
            host::EventBuffer::Instance().ReportAll(std::move(appended.events));
        }
    }
    // The room a large list emptied by "Clear All" kept goes back to the system a while after.
    host::ReleaseSpareMemoryIfDue();
    return pump.PumpIfDue();
}

std::chrono::milliseconds LiveLoop::UntilNextTick() const {
    const auto due = std::chrono::ceil<std::chrono::milliseconds>(pump.UntilDue());
    return std::clamp(due, std::chrono::milliseconds{1}, kLongestWait);
}

void LiveLoop::Wait() const {
    // Nothing else can bring work but the followed file: wait for it to change.
    if (follower && !plugins && host::UIQueue::Instance().Pending() == 0) {
        follower->WaitUntilDue(kIdleWait);
        return;
    }
    std::this_thread::sleep_for(UntilNextTick());
}

std::size_t LiveLoop::SkippedLines() const noexcept {
    return follower ? follower->SkippedLines() : 0;
}

void LiveLoop::Finish() {
    if (finished) return;
    finished = true;
    if (plugins) plugins->Stop();
    session.Settle();
    if (plugins) errors << "live: " << plugins->Reported() << " events reported" << std::endl;
}

}  // namespace app
