#pragma once

#include "host/core/HostApi.h"
#include "host/ui/Commander.h"

// The host application object. Its commander is the end of the command road: it handles no
// command itself, so a command sent to it is answered with the host's default.
class HOST_API Application {
public:
    static Application& Instance();

    Commander* GetCommander() noexcept { return &commander; }

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

private:
    Application() = default;

    Commander commander;
};
