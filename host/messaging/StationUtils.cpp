/*
 * Records each call to add, remove or broadcast, then hands it to the current host's station
 * table.
 */
#include "host/messaging/StationUtils.h"

#include "host/core/CallLog.h"
#include "host/core/Host.h"
#include "host/messaging/Stations.h"

namespace {
host::CallArgs StationArgs(const ImmutableString& station, const void* listener) {
    return {{"station", station.ToString()}, {"listener", host::ObjectName(listener)}};
}
}  // namespace

namespace StationUtils {

void AddListener(const ImmutableString& station, Listener* listener) {
    host::RecordCall("AddListener", [&] { return StationArgs(station, listener); });
    host::Stations::Instance().Add(station, listener);
}

void RemoveListener(const ImmutableString& station, Listener* listener) {
    host::RecordInfallibleCall("RemoveListener", [&] { return StationArgs(station, listener); });
    // Find rather than Instance, so that a removal after the host is gone, as from a late
    // destructor, does nothing.
    if (host::Host* host = host::Host::Find()) host->StationTable().Remove(station, listener);
}

void BroadcastMessage(const ImmutableString& station, const Message& message) {
    host::RecordCall("BroadcastMessage", [&] {
        // The id is widened to 64 bits, so one above 2147483647 is still recorded as a positive
        // number.
        return host::CallArgs{{"station", station.ToString()},
                              {"message", static_cast<std::int64_t>(message.GetID())}};
    });
    // Delivery happens inside this call: an exception from a listener passes to the caller, and
    // the listeners after it are not reached.
    host::Stations::Instance().Broadcast(station, message);
}

}  // namespace StationUtils
