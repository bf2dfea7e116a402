/*
 * Maps each station name to its registrations, in the order they were added, beside a set of the
 * listeners now alive. Adding creates a station on demand, broadcasting walks a snapshot of its
 * entries, and disposing erases it. Listeners report their birth and death to the live set, which
 * a broadcast consults so as not to call one deleted with its registration left behind. Nothing
 * here locks, so calls must stay on one thread.
 */
#include "host/messaging/Stations.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "host/core/Host.h"

namespace host {

struct Stations::Impl {
    // Shared between a station and the snapshots of running broadcasts, so that a removal marked
    // here is seen by both.
    struct Entry {
        Listener* listener;
        bool removed = false;
    };
    struct Station {
        std::vector<std::shared_ptr<Entry>> entries;
        std::size_t broadcasts = 0;
    };

    std::unordered_map<std::string, Station> stations;
    std::unordered_set<const Listener*> alive;
    std::uint64_t uniqueCounter = 0;
    std::size_t uniqueLive = 0;
};

Stations& Stations::Instance() {
    return Host::Current().StationTable();
}

Stations::Stations() : state(std::make_unique<Impl>()) {}
Stations::~Stations() = default;

void Stations::Add(const ImmutableString& station, Listener* listener) {
    auto& entries = impl().stations[station.ToString()].entries;
    // A listener is kept once per station, so it gets each broadcast once and a single Remove is
    // enough.
    const bool present = std::any_of(entries.begin(), entries.end(),
                                     [&](const auto& e) { return e->listener == listener; });
    if (!present) entries.push_back(std::make_shared<Impl::Entry>(Impl::Entry{listener}));
}

void Stations::Remove(const ImmutableString& station, Listener* listener) {
    auto it = impl().stations.find(station.ToString());
    if (it == impl().stations.end()) return;
    auto& entries = it->second.entries;
    for (auto e = entries.begin(); e != entries.end(); ++e) {
        if ((*e)->listener == listener) {
            (*e)->removed = true;
            // Erasing invalidates e, hence the return at once. The station itself stays, even with
            // no entries left.
            entries.erase(e);
            return;
        }
    }
}

void Stations::Broadcast(const ImmutableString& station, const Message& message) {
    auto it = impl().stations.find(station.ToString());
    if (it == impl().stations.end()) return;
    // Counted before delivery, so a broadcast that reaches no listener counts too, provided the
    // station exists.
    ++it->second.broadcasts;
    // Deliver to a snapshot: listeners may add, remove or dispose while we deliver, and the
    // entries they remove are marked so that they are skipped.
    const auto snapshot = it->second.entries;
    // From here on the iterator must not be used: a listener may add a station, which can rehash
    // the map, or dispose this one.
    for (const auto& entry : snapshot) {
        if (entry->removed || !impl().alive.count(entry->listener)) continue;
        entry->listener->DispatchMessageW(message);
    }
}

void Stations::Dispose(const ImmutableString& station) {
    auto it = impl().stations.find(station.ToString());
    if (it == impl().stations.end()) return;
    // Marked before the erase, since a broadcast in progress still holds these entries in its
    // snapshot.
    for (auto& entry : it->second.entries) entry->removed = true;
    impl().stations.erase(it);
    if (impl().uniqueLive > 0) --impl().uniqueLive;
}

ImmutableString Stations::MakeUnique() {
    // The counter only goes up, so names are not reused: after 1 and 2 are made and 2 is disposed,
    // the next ends in 3.
    const std::string name = "host.station.unique." + std::to_string(++impl().uniqueCounter);
    ImmutableString station(name);
    // Creates the station with no entries, so it exists before anyone listens.
    impl().stations[name];
    ++impl().uniqueLive;
    return station;
}

std::vector<Registration> Stations::Registrations() const {
    std::vector<Registration> out;
    for (const auto& [name, station] : impl().stations) {
        for (const auto& entry : station.entries) {
            out.push_back({name, entry->listener, impl().alive.count(entry->listener) > 0});
        }
    }
    // The map has no order of its own. Only names are compared, so entries of one station may come
    // out in any order.
    std::sort(out.begin(), out.end(),
              [](const Registration& a, const Registration& b) { return a.station < b.station; });
    return out;
}

std::vector<const Listener*> Stations::ListenersOf(const std::string& station) const {
    std::vector<const Listener*> out;
    auto it = impl().stations.find(station);
    if (it == impl().stations.end()) return out;
    // May include listeners already deleted, so the pointers are for comparing, not for calling.
    for (const auto& entry : it->second.entries) out.push_back(entry->listener);
    return out;
}

std::vector<Registration> Stations::DanglingRegistrations() const {
    std::vector<Registration> out;
    for (const auto& r : Registrations()) {
        if (!r.listenerAlive) out.push_back(r);
    }
    return out;
}

bool Stations::StationExists(const std::string& station) const {
    return impl().stations.count(station) > 0;
}

std::size_t Stations::UniqueStationCount() const {
    return impl().uniqueLive;
}

std::size_t Stations::BroadcastCount(const std::string& station) const {
    auto it = impl().stations.find(station);
    return it == impl().stations.end() ? 0 : it->second.broadcasts;
}

void Stations::ListenerBorn(const Listener* listener) {
    impl().alive.insert(listener);
}
void Stations::ListenerDied(const Listener* listener) {
    // Registrations stay behind on purpose, for DanglingRegistrations to report.
    impl().alive.erase(listener);
}

}  // namespace host
