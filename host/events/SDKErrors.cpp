#include "host/events/SDKErrors.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
#include <vector>

#include "host/core/CallLog.h"
#include "host/messaging/Stations.h"
#include "host/messaging/UIQueue.h"

// The record's layout is what modules rely on.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(sizeof(SDKErrors::Event) == 96);
static_assert(offsetof(SDKErrors::Event, type) == 0);
static_assert(offsetof(SDKErrors::Event, hostValue) == 8);
static_assert(offsetof(SDKErrors::Event, time) == 16);
static_assert(offsetof(SDKErrors::Event, text) == 24);
static_assert(offsetof(SDKErrors::Event, details) == 56);
static_assert(offsetof(SDKErrors::Event, hostFlag) == 88);
#pragma GCC diagnostic pop
static_assert(sizeof(UString) == 32);
static_assert(sizeof(boost::posix_time::ptime) == 8);

namespace host {

namespace {

// The texts of the buffered events, end to end in a few large chunks: no allocation and no
// rounding per text, and the whole goes back in one pass when the buffer is cleared.
class TextPool {
public:
    TextPool() = default;
    TextPool(const TextPool&) = delete;
    TextPool& operator=(const TextPool&) = delete;
    ~TextPool() { Release(); }

    // A copy of text that stays where it is until Release; throws std::bad_alloc.
    const char16_t* Add(std::u16string_view text) {
        if (text.empty()) return u"";
        Chunk* into = current;
        if (text.size() > kLongText) {
            // A long text has a chunk of its own, so the current chunk's room is not lost.
            into = NewChunk(text.size());
        } else if (!into || into->capacity - into->used < text.size()) {
            into = NewChunk(std::max(text.size(), nextCapacity));
            nextCapacity = std::min(2 * nextCapacity, kLargestChunk);
            current = into;
        }
        char16_t* placed = into->Text() + into->used;
        std::memcpy(placed, text.data(), text.size() * sizeof(char16_t));
        into->used += text.size();
        return placed;
    }

    void Swap(TextPool& other) noexcept {
        std::swap(chunks, other.chunks);
        std::swap(current, other.current);
        std::swap(nextCapacity, other.nextCapacity);
    }

    void Release() noexcept {
        for (Chunk* c = chunks; c;) {
            Chunk* const following = c->next;
            Allocator::Dispose(c, Chunk::Bytes(c->capacity));
            c = following;
        }
        chunks = current = nullptr;
        nextCapacity = kFirstChunk;
    }

private:
    struct alignas(std::max_align_t) Chunk {
        Chunk* next;
        std::size_t capacity;  // units
        std::size_t used = 0;

        static std::size_t Bytes(std::size_t capacity) {
            return sizeof(Chunk) + capacity * sizeof(char16_t);
        }
        char16_t* Text() { return reinterpret_cast<char16_t*>(this + 1); }
    };

    Chunk* NewChunk(std::size_t capacity) {
        void* raw = Allocator::Allocate(Chunk::Bytes(capacity));
        if (!raw) throw std::bad_alloc();
        Chunk* chunk = new (raw) Chunk{chunks, capacity};
        chunks = chunk;
        return chunk;
    }

    static constexpr std::size_t kFirstChunk = std::size_t{1} << 11;
    static constexpr std::size_t kLargestChunk = std::size_t{1} << 20;
    static constexpr std::size_t kLongText = kLargestChunk / 8;

    Chunk* chunks = nullptr;   // every chunk, the newest first
    Chunk* current = nullptr;  // the chunk short texts go into
    std::size_t nextCapacity = kFirstChunk;
};

// An event as the buffer keeps it: its texts in the pool.
struct BufferedEvent {
    const char16_t* text;
    std::size_t textLength;
    const char16_t* details;
    std::size_t detailsLength;
    std::uint64_t hostValue;
    boost::posix_time::ptime time;
    std::int32_t type;
    bool hostFlag;
};

using BufferedEvents = std::vector<BufferedEvent, HostAllocator<BufferedEvent>>;

}  // namespace

struct EventBuffer::Impl {
    mutable std::mutex mutex;
    BufferedEvents events;
    TextPool texts;

    // Room for one more record, growing geometrically: a buffer fed one report at a time must
    // not copy all its records on every report.
    void ReserveOne() {
        if (events.size() == events.capacity())
            events.reserve(std::max<std::size_t>(2 * events.capacity(), 64));
    }
    // Keeps e, its texts copied into the pool; room for the record must be reserved.
    void Keep(const SDKErrors::Event& e) {
        const char16_t* text = texts.Add(e.text);
        const char16_t* details = texts.Add(e.details);
        events.push_back(BufferedEvent{text, e.text.size(), details, e.details.size(), e.hostValue,
                                       e.time, e.type, e.hostFlag});
    }
    // The number of the announcement waiting in the UI queue, 0 when none is. Atomic because an
    // announcement the queue drops unrun clears it from wherever it is dropped.
    std::atomic<std::uint64_t> pendingAnnouncement{0};
    std::size_t announcements = 0;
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
    static EventBuffer buffer;
    return buffer;
}

EventBuffer::Impl& EventBuffer::impl() const {
    static Impl state;
    return state;
}

// Called with the mutex held. The pending flag is cleared before the broadcast runs, so that a
// change made while listeners handle it gets an announcement of its own.
void EventBuffer::Announce() {
    if (impl().pendingAnnouncement.load() != 0) return;
    const std::uint64_t number = ++impl().announcements;
    impl().pendingAnnouncement.store(number);
    auto ticket = std::make_shared<AnnouncementTicket>(impl().pendingAnnouncement, number);
    UIQueue::Instance().Post([ticket] {
        ticket->Settle();
        // The announcement is the host's own: only what listeners do with it counts as theirs.
        std::unique_ptr<SDKErrors::SDKEventBufferChanged> message;
        {
            const HostInternalScope internal;
            message = std::make_unique<SDKErrors::SDKEventBufferChanged>();
        }
        Stations::Instance().Broadcast(ImmutableString::CreateStatic(kEventSuiteStation), *message);
    });
}

std::size_t EventBuffer::Report(SDKErrors::Event event) {
    std::lock_guard lock(impl().mutex);
    impl().ReserveOne();
    impl().Keep(event);
    Announce();
    return impl().events.size() - 1;
}

void EventBuffer::ReportAll(std::vector<SDKErrors::Event> events) {
    std::lock_guard lock(impl().mutex);
    auto& buffered = impl().events;
    const std::size_t before = buffered.size();
    buffered.reserve(before + events.size());
    try {
        // Each event's texts go as soon as the pool has them, so that the reported copy and the
        // pool's are not both whole at once.
        for (auto& e : events) {
            impl().Keep(e);
            UString().swap(e.text);
            UString().swap(e.details);
        }
    } catch (...) {
        buffered.resize(before);
        throw;
    }
    Announce();
}

void EventBuffer::Clear() {
    BufferedEvents dropped;
    TextPool droppedTexts;
    std::lock_guard lock(impl().mutex);
    dropped.swap(impl().events);
    droppedTexts.Swap(impl().texts);
    Announce();
}

std::vector<SDKErrors::Event> EventBuffer::Snapshot() const {
    std::vector<SDKErrors::Event> events;
    CopyInto(events);
    return events;
}

void EventBuffer::CopyInto(std::vector<SDKErrors::Event>& events) const {
    std::lock_guard lock(impl().mutex);
    events.clear();
    events.reserve(impl().events.size());
    for (const auto& e : impl().events) {
        events.push_back(SDKErrors::Event{e.type, e.hostValue, e.time,
                                          UString(e.text, e.textLength),
                                          UString(e.details, e.detailsLength), e.hostFlag});
    }
}

std::size_t EventBuffer::Size() const {
    std::lock_guard lock(impl().mutex);
    return impl().events.size();
}

std::size_t EventBuffer::Announcements() const {
    std::lock_guard lock(impl().mutex);
    return impl().announcements;
}

}  // namespace host

namespace SDKErrors {

void GetEventBuffer(std::vector<Event>& events) {
    host::RecordCall("GetEventBuffer");
    // Into the caller's vector: a list that emptied its copy keeps the storage, so a rebuild
    // of a large buffer takes no fresh pages from the system.
    host::EventBuffer::Instance().CopyInto(events);
}

void ClearEventBuffer(bool clearAll) {
    host::RecordCall("ClearEventBuffer", [&] { return host::CallArgs{{"all", clearAll}}; });
    host::EventBuffer::Instance().Clear();
}

}  // namespace SDKErrors
