#pragma once

#include "host/core/HostApi.h"
#include "host/core/ImmutableString.h"
#include "host/messaging/Listener.h"
#include "host/messaging/Message.h"

// Listening on stations and broadcasting to them. Broadcasts are delivered at once, on the
// calling thread, to the listeners registered when the broadcast starts; one removed during the
// broadcast before its turn is not called, and one added during it waits for the next.
namespace StationUtils {
HOST_API void AddListener(const ImmutableString& station, Listener* listener);
HOST_API void RemoveListener(const ImmutableString& station, Listener* listener);
HOST_API void BroadcastMessage(const ImmutableString& station, const Message& message);
}  // namespace StationUtils
