#include "host/events/EventBatch.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <new>

#include "host/core/CopyArena.h"
#include "host/core/Host.h"
#include "host/core/PageFaults.h"
#include "host/core/WorkerPool.h"

namespace host {

namespace {
// Below this many events a part, waking a thread costs more than the part saves.
constexpr std::size_t kLeastEventsPerPart = 16384;
// A smaller copy takes its texts from the allocator's own small blocks, as cheap for so few:
// an arena chunk of 4 MB would be left nearly empty.
constexpr std::size_t kLeastEventsForArena = 16384;

// What a string holds in itself, with no block. Asked of the string at load: not every compiler
// can work it out at compile time.
const std::size_t kLocalUnits = UString().capacity();

// Makes s, an empty string that holds no block, a copy of the text in place. Its destructor
// would free nothing, so it is not run; should the copy fail, s is made empty again.
inline void CopyText(UString& s, const void* text, std::size_t length, bool narrow) {
    try {
        if (narrow) {
            const auto* units = static_cast<const unsigned char*>(text);
            if (length <= kLocalUnits) {
                std::construct_at(&s, units, units + length);
            } else {
                // Made at its length first, then widened in whole steps.
                std::construct_at(&s, length, u'\0');
                TextPool::Widen(units, length, s.data());
            }
        } else {
            std::construct_at(&s, static_cast<const char16_t*>(text), length);
        }
    } catch (...) {
        std::construct_at(&s);
        throw;
    }
}

}  // namespace

// e is a default event.
void EventBatch::Fill(SDKErrors::Event& e, const Record& r) {
    e.type = r.type;
    e.hostValue = r.hostValue;
    e.time = r.time;
    e.hostFlag = r.hostFlag;
    CopyText(e.text, r.text, r.textLength, r.textNarrow);
    CopyText(e.details, r.details, r.detailsLength, r.detailsNarrow);
}

void EventBatch::Add(const SDKErrors::Event& e) {
    // Room for one more record, growing geometrically: a buffer fed one report at a time must
    // not copy all its records on every report.
    if (records.size() == records.capacity())
        records.reserve(std::max<std::size_t>(2 * records.capacity(), 64));
    // A record counts a text's units in 32 bits; no text that long is ever read or reported.
    constexpr std::size_t kMostUnits = std::numeric_limits<std::uint32_t>::max();
    if (e.text.size() > kMostUnits || e.details.size() > kMostUnits) throw std::bad_alloc();
    const bool textNarrow = TextPool::FitsNarrow(e.text);
    const bool detailsNarrow = TextPool::FitsNarrow(e.details);
    const void* text = textNarrow ? static_cast<const void*>(texts.AddNarrow(e.text))
                                  : static_cast<const void*>(texts.Add(e.text));
    const void* details = detailsNarrow ? static_cast<const void*>(texts.AddNarrow(e.details))
                                        : static_cast<const void*>(texts.Add(e.details));
    records.push_back(Record{text, details, e.hostValue, e.time,
                             static_cast<std::uint32_t>(e.text.size()),
                             static_cast<std::uint32_t>(e.details.size()), e.type, e.hostFlag,
                             textNarrow, detailsNarrow});
}

void EventBatch::Append(EventBatch&& other) {
    // Into an empty batch whose room is too small, the records need not be copied.
    if (records.empty() && records.capacity() < other.records.size()) {
        records.swap(other.records);
    } else {
        records.insert(records.end(), other.records.begin(), other.records.end());
        other.records.clear();
    }
    texts.Splice(other.texts);
}

void EventBatch::AppendKeepingTexts(EventBatch& from) {
    records.insert(records.end(), from.records.begin(), from.records.end());
    from.records.clear();
}

void EventBatch::Truncate(std::size_t count) noexcept {
    if (count < records.size()) records.resize(count);
}

void EventBatch::Clear() noexcept {
    records.clear();
    texts.Release();
}

SDKErrors::Event EventBatch::ToEvent(const Record& r) {
    SDKErrors::Event e;
    Fill(e, r);
    return e;
}

SDKErrors::Event EventBatch::At(std::size_t index) const {
    return ToEvent(records.at(index));
}

void EventBatch::CopyInto(std::vector<SDKErrors::Event>& events) const {
    events.clear();
    const std::size_t n = records.size();
    // A buffer that grows between copies (plug-ins reporting live) would otherwise take a fresh
    // block, and fault in every page of it, on each copy; an eighth more lasts many copies.
    const bool fresh = events.capacity() < n;
    if (fresh) events.reserve(n + n / 8);
    // The current host's threads fill it; a batch copied where no host is takes one thread.
    Host* const host = Host::Find();
    const std::size_t width = host ? host->Workers().Width() : 1;
    const std::size_t parts = std::clamp<std::size_t>(n / kLeastEventsPerPart, 1, width);
    // The records are made on this thread, which would fault in a fresh block's pages one by
    // one: the parts fault them in side by side first.
    if (fresh && parts > 1) {
        auto* const first = reinterpret_cast<unsigned char*>(events.data());
        const std::size_t bytes = n * sizeof(SDKErrors::Event);
        host->Workers().Run(parts, [&](std::size_t part) {
            const std::size_t from = bytes * part / parts;
            FaultInPages(first + from, bytes * (part + 1) / parts - from);
        });
    }
    events.resize(n);
    // Each part fills its own range of the records in place, its texts from its own thread's
    // arena chunks; a part that fails leaves the copy empty.
    std::atomic<bool> failed{false};
    const auto fill = [&](std::size_t part) {
        const CopyArena::Filling filling(n >= kLeastEventsForArena);
        try {
            for (std::size_t i = n * part / parts, end = n * (part + 1) / parts; i < end; ++i)
                Fill(events[i], records[i]);
        } catch (...) {
            failed.store(true);
        }
    };
    if (parts == 1) {
        fill(0);
    } else {
        host->Workers().Run(parts, fill);
    }
    if (failed.load()) {
        events.clear();
        throw std::bad_alloc();
    }
}

std::vector<SDKErrors::Event> EventBatch::ToEvents() const {
    std::vector<SDKErrors::Event> events;
    CopyInto(events);
    return events;
}

}  // namespace host
