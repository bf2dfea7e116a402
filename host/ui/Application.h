#pragma once

#include "host/core/HostApi.h"

namespace host {
class Host;
}
#include "host/ui/Commander.h"

// The host application object. Its commander is the end of the command road: it handles no
// command itself, so a command sent to it is answered with the host's default.
class HOST_API Application {
public:
    // The current host's.
    static Application& Instance();

    Commander* GetCommander() noexcept { return &commander; }

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

private:
    friend class host::Host;
    Application() = default;

    Commander commander;
};
