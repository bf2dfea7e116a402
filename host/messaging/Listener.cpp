#include "host/messaging/Listener.h"

#include "host/core/Host.h"
#include "host/messaging/Stations.h"

Listener::Listener() {
    host::Stations::Instance().ListenerBorn(this);
}

// A listener may outlive the host it was made in: then there is nothing to tell.
Listener::~Listener() {
    if (host::Host* host = host::Host::Find()) host->StationTable().ListenerDied(this);
}

void Listener::DispatchMessageW(const Message& message) {
    ReceiveMessage(message);
}

void Listener::ReceiveMessage(const Message&) {}
