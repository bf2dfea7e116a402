#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/core/HostApi.h"
#include "host/core/ImmutableString.h"
#include "host/messaging/Listener.h"

namespace host {

struct Registration {
    std::string station;
    const Listener* listener;
    bool listenerAlive;  // false: the registration names a deleted listener
};

// The host's station table, for its own use and for inspection. Not thread-safe by design:
// stations are used on the UI thread only.
class HOST_API Stations {
public:
    // The current host's stations.
    static Stations& Instance();

    Stations();
    ~Stations();
    Stations(const Stations&) = delete;
    Stations& operator=(const Stations&) = delete;

    void Add(const ImmutableString& station, Listener* listener);
    void Remove(const ImmutableString& station, Listener* listener);
    void Broadcast(const ImmutableString& station, const Message& message);
    void Dispose(const ImmutableString& station);
    ImmutableString MakeUnique();

    // Inspection.
    std::vector<Registration> Registrations() const;
    std::vector<const Listener*> ListenersOf(const std::string& station) const;
    std::vector<Registration> DanglingRegistrations() const;
    bool StationExists(const std::string& station) const;
    std::size_t UniqueStationCount() const;
    std::size_t BroadcastCount(const std::string& station) const;

    // Listener lifetime tracking, so a registration left behind by a deleted listener is seen.
    void ListenerBorn(const Listener* listener);
    void ListenerDied(const Listener* listener);

private:
    struct Impl;
    Impl& impl() const noexcept { return *state; }

    std::unique_ptr<Impl> state;
};

}  // namespace host
