#include "app/session/LiveLoop.h"

#include <algorithm>
#include <ostream>

#include "app/session/HostSession.h"
#include "host/core/SpareMemory.h"
#include "host/events/EventBuffer.h"
#include "host/toolkit/TreeDriver.h"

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

void LiveLoop::HoldForTheUser() {
    pump.HoldForTheUser([this] {
        const UI_MultiColumnTree* tree = session.Tree();
        return tree && host::TreeDriver::HasSelection(*tree);
    });
}

bool LiveLoop::Tick() {
    const auto now = Clock::now();
    if (follower && follower->PollDue(now)) {
        FileFollower::Appended appended = follower->Poll();
        for (const std::string& error : appended.errors) {
            errors << "nelvara-host: " << error << std::endl;
        }
        if (!appended.events.Empty()) {
            host::EventBuffer::Instance().ReportAll(std::move(appended.events));
        }
    }
    const bool delivered = pump.PumpIfDue();
    // The room a large list emptied by "Clear All" kept goes back to the system a while after.
    host::ReleaseSpareMemoryIfDue();
    return delivered;
}

std::optional<LiveLoop::Clock::time_point> LiveLoop::NextDue() const {
    std::optional<Clock::time_point> due = pump.DueAt();
    if (const auto release = host::SpareMemoryReleaseDue()) {
        due = due ? std::min(*due, *release) : *release;
    }
    if (follower) {
        if (const auto poll = follower->NextPoll()) due = due ? std::min(*due, *poll) : *poll;
    }
    return due;
}

std::optional<int> LiveLoop::ChangeDescriptor() const {
    return follower ? follower->ChangeDescriptor() : std::nullopt;
}

std::size_t LiveLoop::SkippedLines() const noexcept {
    return follower ? follower->SkippedLines() : 0;
}

void LiveLoop::Finish() {
    if (finished) return;
    finished = true;
    if (plugins) plugins->Stop();
    // Events a selection holds stay held: the list is left as the user last saw it. Those
    // held only by the pause after input are let in.
    if (!pump.HeldBySelection()) session.Settle();
    if (plugins) errors << "live: " << plugins->Reported() << " events reported" << std::endl;
}

}  // namespace app
