/*
 * Gives modules unique stations and retires them, recording each call and leaving the work to the
 * current host's station table.
 */
#include "host/messaging/StationRegistry.h"

#include "host/core/CallLog.h"
#include "host/core/Host.h"
#include "host/messaging/Stations.h"

ImmutableString StationRegistry::RegisterUniqueStation() {
    host::RecordCall("RegisterUniqueStation");
    return host::Stations::Instance().MakeUnique();
}

void StationRegistry::DisposeStation(const ImmutableString& station) {
    host::RecordInfallibleCall("DisposeStation", [&] {
        return host::CallArgs{{"station", station.ToString()}};
    });
    // With no host left there is no table, so a late disposal does nothing.
    if (host::Host* host = host::Host::Find()) host->StationTable().Dispose(station);
}
