#include "host/messaging/Listener.h"

#include "host/messaging/Stations.h"

Listener::Listener() { host::Stations::Instance().ListenerBorn(this); }

Listener::~Listener() { host::Stations::Instance().ListenerDied(this); }

void Listener::DispatchMessageW(const Message& message) { ReceiveMessage(message); }

void Listener::ReceiveMessage(const Message&) {}
