/*
 * Stores a module's id and passes factory registrations to the host's registry, recording both
 * calls.
 */
#include "host/registry/Module.h"

#include "host/core/CallLog.h"
#include "host/registry/Registry.h"

Module::Module(const UString& id) : moduleID(id) {
    host::RecordCall("Module::Module", [&] {
        return host::CallArgs{{"moduleID", host::ToUTF8(id)}};
    });
}

// Defined here, not in the header, so GCC emits Module's vtable with this file.
Module::~Module() = default;

void Module::RegisterFactory(const UString& moduleID, Factory factory) {
    host::RecordCall("Module::RegisterFactory", [&] {
        return host::CallArgs{{"moduleID", host::ToUTF8(moduleID)}};
    });
    host::Registry::Instance().AddModuleFactory(moduleID, factory);
}
