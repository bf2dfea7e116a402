#pragma once

#include "host/core/Allocator.h"
#include "host/core/HostApi.h"
#include "host/core/UString.h"

// The host's module object: what a module library's factory returns. Owned by the host, which
// deletes it through the virtual destructor.
class HOST_API Module : public host::HostAllocated {
public:
    using Factory = Module* (*)(const UString& moduleID);

    explicit Module(const UString& moduleID);
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    virtual ~Module();

    const UString& GetModuleID() const noexcept { return moduleID; }

    // Records factory under moduleID, in the order of registration; never withdrawn.
    static void RegisterFactory(const UString& moduleID, Factory factory);

private:
    UString moduleID;
};

// The identifiers under which the Events module and its handler register.
extern HOST_API const UString kEventsModuleID;
extern HOST_API const UString kEventsHandlerID;
