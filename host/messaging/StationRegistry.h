#pragma once

#include "host/core/HostApi.h"
#include "host/core/ImmutableString.h"

// Unique stations: a name no other station in the process has, retired with its registrations.
class HOST_API StationRegistry {
public:
    static ImmutableString RegisterUniqueStation();
    static void DisposeStation(const ImmutableString& station);
};
