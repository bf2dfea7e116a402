#pragma once

#include "host/core/HostApi.h"
#include "host/messaging/Message.h"

// Something that receives messages broadcast on the stations it listens on. The host delivers
// through DispatchMessageW, which hands the message to ReceiveMessage.
class HOST_API Listener {
public:
    Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    virtual ~Listener();

    virtual void DispatchMessageW(const Message& message);
    virtual void ReceiveMessage(const Message& message);
};
