#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host/core/HostApi.h"
#include "host/core/InterfaceRef.h"
#include "host/core/UString.h"
#include "host/registry/Module.h"

class Handler;

namespace host {

using HandlerFactory = Handler* (*)(const UString& handlerID, InterfaceRef<IProject> project);

struct RegistryEntry {
    enum class Kind { Module, Handler } kind;
    std::string id;  // UTF-8
    void* factory;
};

// The host's registry of module and handler factories, in the order they were registered.
class HOST_API Registry {
public:
    // The current host's registry.
    static Registry& Instance();

    Registry() = default;
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    void AddModuleFactory(const UString& id, Module::Factory factory);
    void AddHandlerFactory(const UString& id, HandlerFactory factory);

    // The latest factory registered under id, or null.
    Module::Factory FindModuleFactory(const UString& id) const;
    HandlerFactory FindHandlerFactory(const UString& id) const;
    std::vector<RegistryEntry> Entries() const;
    std::size_t Count() const noexcept { return entries.size(); }
    // Drops the entries from position first on: what a library whose load failed registered.
    void DropFrom(std::size_t first);

private:
    std::vector<RegistryEntry> entries;
};

}  // namespace host
