#pragma once

#include "host/core/ImmutableString.h"
#include "host/messaging/Listener.h"
#include "host/messaging/Message.h"

// Listening on stations and broadcasting to them. Broadcasts are delivered at once, on the
// calling thread, to the listeners registered when the broadcast starts; one removed during the
// broadcast before its turn is not called, and one added during it waits for the next.
namespace StationUtils {
void AddListener(const ImmutableString& station, Listener* listener);
void RemoveListener(const ImmutableString& station, Listener* listener);
void BroadcastMessage(const ImmutableString& station, const Message& message);
}  // namespace StationUtils
