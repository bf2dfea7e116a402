#pragma once

#include <vector>

#include "host/core/HostApi.h"
#include "host/events/Event.h"
#include "host/messaging/Message.h"

namespace SDKErrors {

// Fills events (given empty) with a copy of every record in the host's buffer, in order.
HOST_API void GetEventBuffer(std::vector<Event>& events);
// Empties the host's buffer.
HOST_API void ClearEventBuffer(bool clearAll);

// Announced on "pib.zarvolink.sdkeventsuite" after the buffer changed.
class SDKEventBufferChanged : public MessageImpl<SDKEventBufferChanged> {
public:
    SDKEventBufferChanged() = default;
    // The host's own announcement, made without a module's call.
    static SDKEventBufferChanged Announcement() noexcept {
        return SDKEventBufferChanged(host::MessageTypeID(typeid(SDKEventBufferChanged).name()));
    }

private:
    explicit SDKEventBufferChanged(MessageID id) noexcept : MessageImpl(id) {}
};

}  // namespace SDKErrors
