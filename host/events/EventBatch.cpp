#include "host/events/EventBatch.h"

#include <algorithm>
#include <limits>
#include <new>

namespace host {

void EventBatch::Add(const SDKErrors::Event& e) {
    // Room for one more record, growing geometrically: a buffer fed one report at a time must
    // not copy all its records on every report.
    if (records.size() == records.capacity())
        records.reserve(std::max<std::size_t>(2 * records.capacity(), 64));
    // A record counts a text's units in 32 bits; no text that long is ever read or reported.
    constexpr std::size_t kMostUnits = std::numeric_limits<std::uint32_t>::max();
    if (e.text.size() > kMostUnits || e.details.size() > kMostUnits) throw std::bad_alloc();
    const char16_t* text = texts.Add(e.text);
    const char16_t* details = texts.Add(e.details);
    records.push_back(Record{text, details, e.hostValue, e.time,
                             static_cast<std::uint32_t>(e.text.size()),
                             static_cast<std::uint32_t>(e.details.size()), e.type, e.hostFlag});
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
    // A buffer that grows between copies (plug-ins reporting live) would otherwise take a fresh
    // block, and fault in every page of it, on each copy; an eighth more lasts many copies.
    if (events.capacity() < records.size()) events.reserve(records.size() + records.size() / 8);
    for (const Record& r : records) {
        events.push_back(SDKErrors::Event{r.type, r.hostValue, r.time,
                                          UString(r.text, r.textLength),
                                          UString(r.details, r.detailsLength), r.hostFlag});
    }
}

std::vector<SDKErrors::Event> EventBatch::ToEvents() const {
    std::vector<SDKErrors::Event> events;
    CopyInto(events);
    return events;
}

}  // namespace host
