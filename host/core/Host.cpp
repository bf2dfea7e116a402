#include "host/core/Host.h"

#include <atomic>
#include <stdexcept>

#include "host/core/CallRecorder.h"
#include "host/core/Environment.h"
#include "host/core/InterfaceRef.h"
#include "host/core/Localizer.h"
#include "host/core/WorkerPool.h"
#include "host/draw/TextShaper.h"
#include "host/events/EventBuffer.h"
#include "host/messaging/Stations.h"
#include "host/messaging/UIQueue.h"
#include "host/registry/Registry.h"
#include "host/ui/Application.h"
#include "host/ui/MessageBox.h"
#include "host/ui/WindowRegistry.h"
#include "host/ui/Workspace.h"

namespace host {
namespace {

// The one process-wide pointer to the host's state. Atomic, since plug-ins report from their
// own threads; it changes only while no such thread runs.
std::atomic<Host*> current{nullptr};

}  // namespace

// Declared in the order they depend on each other, and taken down in the reverse: the buffer
// announces on the stations through the queue, so the queue (and what waits in it) goes first.
struct Host::Parts {
    explicit Parts(Host& host) : buffer(host) {}

    // First made and last gone: every other part's calls may be recorded.
    CallRecorder calls;
    Environment environment;
    InterfaceRefCounts references;
    std::atomic<std::int64_t> spareMemoryDue{0};
    TextShapers shapers;
    WorkerPool workers;
    ::Localizer localiser;
    MessageBoxState boxes;
    Registry factories;
    WindowRegistry windows;
    ::Workspace workspace;
    ::Application application;
    Stations stations;
    EventBuffer buffer;
    UIQueue queue;
};

// Here rather than with the rest of CallLog: the one call every failable module call makes
// reaches the current host's call log without a further call.
bool CallLog::CountUnlessRecording(const char* name) {
    Host* host = current.load(std::memory_order_acquire);
    if (!host) return true;
    CallRecorder& recorder = host->parts->calls;
    if (recorder.recording()) return false;
    recorder.Count(name);
    return true;
}

Host::Host() : parts(std::make_unique<Parts>(*this)), previous(current.exchange(this)) {}

Host::~Host() {
    // The parts go while this host is current and reachable, so that what a part does as it
    // goes (a queued task dropping its references, a listener leaving) reaches the parts
    // declared before it, which are still there.
    delete parts.get();
    parts.release();
    current.store(previous);
}

Host& Host::Current() {
    Host* host = current.load(std::memory_order_acquire);
    if (!host) throw std::logic_error("a host call was made with no host");
    return *host;
}

Host* Host::Find() noexcept {
    return current.load(std::memory_order_acquire);
}

EventBuffer& Host::Buffer() noexcept {
    return parts->buffer;
}
UIQueue& Host::Queue() noexcept {
    return parts->queue;
}
Stations& Host::StationTable() noexcept {
    return parts->stations;
}
Registry& Host::Factories() noexcept {
    return parts->factories;
}
WindowRegistry& Host::Windows() noexcept {
    return parts->windows;
}
::Workspace& Host::TheWorkspace() noexcept {
    return parts->workspace;
}
::Application& Host::TheApplication() noexcept {
    return parts->application;
}

std::size_t Host::BufferClears() const {
    return parts->buffer.Clears();
}

MessageBoxState& Host::Boxes() noexcept {
    return parts->boxes;
}
::Localizer& Host::Localiser() noexcept {
    return parts->localiser;
}
Environment& Host::Env() noexcept {
    return parts->environment;
}
CallRecorder& Host::Calls() noexcept {
    return parts->calls;
}
InterfaceRefCounts& Host::References() noexcept {
    return parts->references;
}
std::atomic<std::int64_t>& Host::SpareMemoryDue() noexcept {
    return parts->spareMemoryDue;
}
TextShapers& Host::Shapers() noexcept {
    return parts->shapers;
}
WorkerPool& Host::Workers() noexcept {
    return parts->workers;
}

}  // namespace host
