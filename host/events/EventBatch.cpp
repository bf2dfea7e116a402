#include "host/events/EventBatch.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "host/core/CopyArena.h"
#include "host/core/WorkerPool.h"

namespace host {

namespace {
// Below this many events a part, waking a thread costs more than the part saves.
constexpr std::size_t kLeastEventsPerPart = 16384;
}  // namespace

void EventBatch::Add(const SDKErrors::Event& e) {
    // Room for one more record, growing geometrically: a buffer fed one report at a time must
    // not copy all its records on every report.
    if (records.size() == records.capacity())
        records.reserve(std::max<std::size_t>(2 * records.capacity(), 64));
    const char16_t* text = texts.Add(e.text);
    const char16_t* details = texts.Add(e.details);
    records.push_back(Record{text, e.text.size(), details, e.details.size(), e.hostValue, e.time,
                             e.type, e.hostFlag});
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
    return SDKErrors::Event{r.type,
                            r.hostValue,
                            r.time,
                            UString(r.text, r.textLength),
                            UString(r.details, r.detailsLength),
                            r.hostFlag};
}

SDKErrors::Event EventBatch::At(std::size_t index) const {
    return ToEvent(records.at(index));
}

void EventBatch::CopyInto(std::vector<SDKErrors::Event>& events) const {
    events.clear();
    const std::size_t n = records.size();
    // A buffer that grows between copies (plug-ins reporting live) would otherwise take a fresh
    // block, and fault in every page of it, on each copy; an eighth more lasts many copies.
    if (events.capacity() < n) events.reserve(n + n / 8);
    WorkerPool& pool = WorkerPool::Shared();
    const std::size_t parts = std::clamp<std::size_t>(n / kLeastEventsPerPart, 1, pool.Width());
    if (parts == 1) {
        const CopyArena::Filling filling;
        for (const Record& r : records) events.push_back(ToEvent(r));
        return;
    }
    // Each part fills its own range of the records in place, its texts from its own thread's
    // arena chunks; a part that fails leaves the copy empty.
    events.resize(n);
    std::atomic<bool> failed{false};
    pool.Run(parts, [&](std::size_t part) {
        const CopyArena::Filling filling;
        try {
            for (std::size_t i = n * part / parts, end = n * (part + 1) / parts; i < end; ++i) {
                const Record& r = records[i];
                SDKErrors::Event& e = events[i];
                e.type = r.type;
                e.hostValue = r.hostValue;
                e.time = r.time;
                e.text = UString(r.text, r.textLength);
                e.details = UString(r.details, r.detailsLength);
                e.hostFlag = r.hostFlag;
            }
        } catch (...) {
            failed.store(true);
        }
    });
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
