#include "host/events/SDKErrors.h"

#include <cstddef>

#include "host/core/CallLog.h"
#include "host/events/EventBuffer.h"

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

namespace SDKErrors {

void GetEventBuffer(std::vector<Event>& events) {
    host::RecordCall("GetEventBuffer");
    // Into the caller's vector: a list that emptied its copy keeps the storage, so a rebuild
    // of a large buffer takes no fresh pages from the system.
    host::EventBuffer::Instance().CopyForModule(events);
}

void ClearEventBuffer(bool clearAll) {
    host::RecordCall("ClearEventBuffer", [&] { return host::CallArgs{{"all", clearAll}}; });
    host::EventBuffer::Instance().Clear();
}

}  // namespace SDKErrors
