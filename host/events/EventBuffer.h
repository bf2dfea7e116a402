#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "host/core/HostApi.h"
#include "host/events/Event.h"
#include "host/events/SDKErrors.h"

namespace host {

class EventBatch;
class Host;

// The station on which buffer changes are announced.
constexpr const char* kEventSuiteStation = "pib.zarvolink.sdkeventsuite";

// The host's plug-in event buffer. Plug-ins report from any thread; each change is announced by a
// deferred broadcast of SDKEventBufferChanged through the UI queue, and the changes made before
// the next pump share one announcement.
class HOST_API EventBuffer {
public:
    // The current host's buffer.
    static EventBuffer& Instance();

    explicit EventBuffer(Host& host);
    ~EventBuffer();
    EventBuffer(const EventBuffer&) = delete;
    EventBuffer& operator=(const EventBuffer&) = delete;

    // Reports an event; returns its position in the buffer at the time it was accepted.
    std::size_t Report(SDKErrors::Event event);
    // Reports several at once, in order, with one announcement.
    void ReportAll(std::vector<SDKErrors::Event> events);
    // The same for a batch, whose records and texts the buffer takes as they are; the batch is
    // left empty.
    void ReportAll(EventBatch&& batch);
    void Clear();
    std::vector<SDKErrors::Event> Snapshot() const;
    // Replaces the contents of events with a copy of the buffer, reusing the vector's storage.
    void CopyInto(std::vector<SDKErrors::Event>& events) const;
    std::size_t Size() const;
    std::size_t Announcements() const;  // announcements posted so far
    // How many events the last copy handed to a module through GetEventBuffer held: the events
    // past it are ones the module has not taken yet.
    std::size_t LastCopySize() const;
    std::size_t Clears() const;  // how often the buffer was emptied

    // CopyInto as GetEventBuffer makes it for a module, noting the copy's size.
    void CopyForModule(std::vector<SDKErrors::Event>& events);

private:
    struct Impl;
    Impl& impl() const noexcept { return *state; }
    void Announce();
    void OfferSpareMemory();

    Host& host;
    std::unique_ptr<Impl> state;
};

}  // namespace host
