#pragma once

#include <boost/date_time/posix_time/ptime.hpp>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "host/core/Allocator.h"
#include "host/core/HostApi.h"
#include "host/events/Event.h"
#include "host/events/TextPool.h"

namespace host {

// Events as the host keeps them: compact records whose texts sit in a shared pool. The event
// buffer holds one; a reader of many events fills one of its own and hands it over whole, so
// that no text is copied or freed on the way.
class HOST_API EventBatch {
public:
    EventBatch() = default;
    EventBatch(EventBatch&&) noexcept = default;
    EventBatch& operator=(EventBatch&&) noexcept = default;

    std::size_t Size() const noexcept { return records.size(); }
    bool Empty() const noexcept { return records.empty(); }
    void Reserve(std::size_t count) { records.reserve(count); }
    // The storage reserved past the last record: a reader that fills a large reserve from one
    // thread can have another fault its pages in meanwhile (host::FaultInPages).
    std::span<std::byte> SpareRoom() noexcept {
        return std::as_writable_bytes(
            std::span(records.data() + records.size(), records.capacity() - records.size()));
    }

    // Keeps a copy of e at the end. On failure (std::bad_alloc, also for a text of 2^32 units or
    // more) the batch is as it was, but for pool room that the next texts use.
    void Add(const SDKErrors::Event& e);
    // Moves every event of other to the end, in order; other is left empty. On failure
    // (std::bad_alloc) both are as they were.
    void Append(EventBatch&& other);
    // Moves every record of from to the end, in order, while their texts stay in from's pool:
    // for a reader that fills one batch over and over and keeps its pool's room from one fill to
    // the next. from must be appended to this batch (which takes its pool then) before either
    // is cleared or destroyed. On failure (std::bad_alloc) both are as they were.
    void AppendKeepingTexts(EventBatch& from);
    // Keeps only the first count events; their texts stay in the pool.
    void Truncate(std::size_t count) noexcept;
    void Clear() noexcept;

    SDKErrors::Event At(std::size_t index) const;
    // Replaces the contents of events with a copy of every event, reusing the vector's storage.
    void CopyInto(std::vector<SDKErrors::Event>& events) const;
    std::vector<SDKErrors::Event> ToEvents() const;

private:
    // 48 bytes where pointers take 8: a million events' records fill 48 MB, not 56. A text
    // marked narrow is kept a byte a unit.
    struct Record {
        const void* text;
        const void* details;
        std::uint64_t hostValue;
        boost::posix_time::ptime time;
        std::uint32_t textLength;
        std::uint32_t detailsLength;
        std::int32_t type;
        bool hostFlag;
        bool textNarrow;
        bool detailsNarrow;
    };
    static_assert(sizeof(void*) != 8 || sizeof(Record) == 48);
    static SDKErrors::Event ToEvent(const Record& r);
    static void Fill(SDKErrors::Event& e, const Record& r);

    std::vector<Record, HostAllocator<Record>> records;
    TextPool texts;
};

}  // namespace host
