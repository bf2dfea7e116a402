#include "app/session/LiveFeed.h"

#include <algorithm>
#include <functional>
#include <ostream>
#include <utility>

#include "app/session/HostSession.h"
#include "host/core/SpareMemory.h"
#include "host/events/EventBuffer.h"
#include "host/events/SDKErrors.h"
#include "host/messaging/UIQueue.h"
#include "host/toolkit/TreeProbe.h"

namespace app {

LiveFeed::LiveFeed(HostSession& session, std::optional<LiveRate> rate,
                   std::optional<FileFollower> followed, std::ostream& errors)
    : session(session),
      errors(errors),
      pacer([&session] { session.Settle(); }),
      follower(std::move(followed)) {
    if (rate) plugins = std::make_unique<LivePlugins>(*rate);
}

LiveFeed::~LiveFeed() {
    WakeOnPost(nullptr);
    if (plugins) plugins->Stop();
}

void LiveFeed::WakeOnPost(std::function<void()> wake) {
    host::UIQueue::Instance().SetPostHook(std::move(wake));
}

void LiveFeed::HoldForTheUser() {
    pacer.HoldForTheUser([this] {
        const UI_MultiColumnTree* tree = session.Tree();
        return tree && host::TreeProbe::HasSelection(*tree);
    });
}

bool LiveFeed::Tick() {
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
    const bool delivered = pacer.DeliverIfDue();
    // The room a large list emptied by "Clear All" kept goes back to the system a while after.
    host::ReleaseSpareMemoryIfDue();
    return delivered;
}

std::optional<LiveFeed::Clock::time_point> LiveFeed::NextDue() const {
    std::optional<Clock::time_point> due = pacer.DueAt();
    if (const auto release = host::SpareMemoryReleaseDue()) {
        due = due ? std::min(*due, *release) : *release;
    }
    if (follower) {
        if (const auto poll = follower->NextPoll()) due = due ? std::min(*due, *poll) : *poll;
    }
    return due;
}

std::optional<int> LiveFeed::ChangeDescriptor() const {
    return follower ? follower->ChangeDescriptor() : std::nullopt;
}

std::size_t LiveFeed::SkippedLines() const noexcept {
    return follower ? follower->SkippedLines() : 0;
}

void LiveFeed::Finish() {
    const bool first = !finished;
    finished = true;
    if (first && plugins) plugins->Stop();
    // Events a selection holds stay held: the list is left as the user last saw it. Those
    // held only by the pause after input are let in, also on a later call, which comes once
    // other reporters (library plug-ins, the socket) have stopped after the loop ended.
    if (!pacer.HeldBySelection()) session.Settle();
    if (first && plugins) {
        errors << "live: " << plugins->Reported() << " events reported" << std::endl;
    }
}

}  // namespace app
