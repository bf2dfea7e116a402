#include "host/events/EventBuffer.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "host/core/Allocator.h"
#include "host/core/CallLog.h"
#include "host/core/Host.h"
#include "host/core/SpareMemory.h"
#include "host/events/EventBatch.h"
#include "host/messaging/Stations.h"
#include "host/messaging/UIQueue.h"

namespace host {

struct EventBuffer::Impl : SpareMemoryHolder {
    mutable std::mutex mutex;
    EventBatch events;
    // The number of the announcement waiting in the UI queue, 0 when none is. Atomic because an
    // announcement the queue drops unrun clears it from wherever it is dropped.
    std::atomic<std::uint64_t> pendingAnnouncement{0};
    std::size_t announcements = 0;
    std::size_t lastCopySize = 0;
    std::size_t clears = 0;
    // Set when a clear dropped events, until the announcement after it has been delivered.
    bool emptied = false;
    // The storage of a copy that an empty buffer left without events, for the copy that follows.
    std::vector<SDKErrors::Event> spareCopy;

    // SpareMemoryHolder:
    void ReleaseSpareMemory() noexcept override {
        // Freed once the lock is let go, as a clear frees what it drops.
        std::vector<SDKErrors::Event> released;
        EventBatch room;
        std::lock_guard lock(mutex);
        std::swap(released, spareCopy);
        // The records' room an emptying clear kept.
        if (events.Empty()) std::swap(room, events);
    }
};

namespace {

// Shared by the copies of one queued announcement; when the last copy goes, run or dropped by
// UIQueue::Discard, that announcement is no longer pending and the next change posts anew.
class AnnouncementTicket {
public:
    AnnouncementTicket(std::atomic<std::uint64_t>& pending, std::uint64_t number) noexcept
        : pending(pending), number(number) {}
    AnnouncementTicket(const AnnouncementTicket&) = delete;
    AnnouncementTicket& operator=(const AnnouncementTicket&) = delete;
    ~AnnouncementTicket() { Settle(); }

    void Settle() noexcept {
        std::uint64_t expected = number;
        pending.compare_exchange_strong(expected, 0);
    }

private:
    std::atomic<std::uint64_t>& pending;
    std::uint64_t number;
};

}  // namespace

EventBuffer& EventBuffer::Instance() {
    return Host::Current().Buffer();
}

EventBuffer::EventBuffer(Host& host) : host(host), state(std::make_unique<Impl>()) {}
EventBuffer::~EventBuffer() = default;

// Called with the mutex held. The pending flag is cleared before the broadcast runs, so that a
// change made while listeners handle it gets an announcement of its own.
void EventBuffer::Announce() {
    if (impl().pendingAnnouncement.load() != 0) return;
    const std::uint64_t number = ++impl().announcements;
    impl().pendingAnnouncement.store(number);
    auto ticket = std::make_shared<AnnouncementTicket>(impl().pendingAnnouncement, number);
    host.Queue().Post([this, ticket] {
        ticket->Settle();
        // The announcement is the host's own: only what listeners do with it counts as theirs.
        // On the heap, as a module's message is, so that the blocks the listeners are given
        // are the same whoever announces.
        const auto message = std::make_unique<SDKErrors::SDKEventBufferChanged>(
            SDKErrors::SDKEventBufferChanged::Announcement());
        host.StationTable().Broadcast(ImmutableString::CreateStatic(kEventSuiteStation), *message);
        OfferSpareMemory();
    });
}

// Once the listeners have rebuilt from a buffer that a clear emptied, the room kept for a large
// list (their trees' rows, the allocators' free pages) is only held memory. It goes back to the
// system a while later, from the UI thread's loop, so that the clear itself is not held up and
// the allocator has settled the blocks just freed.
void EventBuffer::OfferSpareMemory() {
    std::lock_guard lock(impl().mutex);
    if (impl().emptied && impl().events.Empty()) {
        // Until then the emptied list's pages, and those the idle loop frees beside them, go
        // back as they are freed.
        AllocatorControl::ReturnPagesAsFreed(true);
        ReleaseSpareMemorySoon();
    }
    impl().emptied = false;
}

std::size_t EventBuffer::Report(SDKErrors::Event event) {
    std::lock_guard lock(impl().mutex);
    impl().events.Add(event);
    AllocatorControl::ReturnPagesAsFreed(false);
    Announce();
    return impl().events.Size() - 1;
}

void EventBuffer::ReportAll(std::vector<SDKErrors::Event> events) {
    std::lock_guard lock(impl().mutex);
    EventBatch& buffered = impl().events;
    const std::size_t before = buffered.Size();
    // Room for exactly the result only when the call at least doubles the buffer; smaller calls
    // leave the growth to Add, which doubles, so that many small reports to a large buffer do
    // not copy all its records on each call.
    if (events.size() >= before) buffered.Reserve(before + events.size());
    try {
        // Each event's texts go as soon as the pool has them, so that the reported copy and the
        // pool's are not both whole at once.
        for (auto& e : events) {
            buffered.Add(e);
            UString().swap(e.text);
            UString().swap(e.details);
        }
    } catch (...) {
        buffered.Truncate(before);
        throw;
    }
    if (!buffered.Empty()) AllocatorControl::ReturnPagesAsFreed(false);
    Announce();
}

void EventBuffer::ReportAll(EventBatch&& batch) {
    std::lock_guard lock(impl().mutex);
    impl().events.Append(std::move(batch));
    if (!impl().events.Empty()) AllocatorControl::ReturnPagesAsFreed(false);
    Announce();
}

namespace {
// From here a buffer's records take pages of their own, which freeing hands back to the system
// at once: the clear would wait for every one, and a buffer filled again would fault each in
// anew. A smaller buffer's room is freed with it.
constexpr std::size_t kLeastEventsKeepingRoom = 16384;
}  // namespace

// The dropped texts go outside the lock; a large buffer's records' room stays for the events to
// come, until the host gives its spare memory back.
void EventBuffer::Clear() {
    EventBatch dropped;
    {
        std::lock_guard lock(impl().mutex);
        std::swap(dropped, impl().events);
        ++impl().clears;
        impl().emptied = impl().emptied || !dropped.Empty();
        Announce();
    }
    if (dropped.Size() < kLeastEventsKeepingRoom) return;
    dropped.Clear();
    std::lock_guard lock(impl().mutex);
    // Unless events came in the meantime; then the room is freed here, outside the lock.
    if (impl().events.Empty()) std::swap(dropped, impl().events);
}

std::vector<SDKErrors::Event> EventBuffer::Snapshot() const {
    std::vector<SDKErrors::Event> events;
    CopyInto(events);
    return events;
}

void EventBuffer::CopyInto(std::vector<SDKErrors::Event>& events) const {
    std::lock_guard lock(impl().mutex);
    // The storage a copy of a larger buffer left is kept for the next copy. A copy of an empty
    // buffer leaves the copy none: the host keeps it until the next copy takes it back or the
    // host gives its spare memory back, so that an emptied list holds no room of its own.
    std::vector<SDKErrors::Event>& spare = impl().spareCopy;
    if (impl().events.Empty()) {
        events.clear();
        if (events.capacity() > spare.capacity()) std::swap(events, spare);
        std::vector<SDKErrors::Event>().swap(events);
        return;
    }
    if (events.capacity() < impl().events.Size() && spare.capacity() >= impl().events.Size()) {
        events.clear();
        std::swap(events, spare);
    }
    impl().events.CopyInto(events);
}

std::size_t EventBuffer::Size() const {
    std::lock_guard lock(impl().mutex);
    return impl().events.Size();
}

std::size_t EventBuffer::Announcements() const {
    std::lock_guard lock(impl().mutex);
    return impl().announcements;
}

std::size_t EventBuffer::LastCopySize() const {
    std::lock_guard lock(impl().mutex);
    return impl().lastCopySize;
}

std::size_t EventBuffer::Clears() const {
    std::lock_guard lock(impl().mutex);
    return impl().clears;
}

void EventBuffer::CopyForModule(std::vector<SDKErrors::Event>& events) {
    CopyInto(events);
    std::lock_guard lock(impl().mutex);
    impl().lastCopySize = events.size();
}

}  // namespace host
