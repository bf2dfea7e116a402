#pragma once

#include "host/core/UString.h"
#include "host/registry/Module.h"

namespace Nelvara {

// The module object the host creates through the export or the registered factory. It is its
// Module base and nothing more.
class EventsModule : public Module {
public:
    explicit EventsModule(const UString& moduleID);
    ~EventsModule() override;
};

// The library's only export, and the factory registered under kEventsModuleID. Returns null when
// no memory is to be had; the caller owns the module.
HOST_MODULE_EXPORT Module* CreateModule(const UString& moduleID);

}  // namespace Nelvara
