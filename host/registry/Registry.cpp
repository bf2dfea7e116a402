/*
 * Keeps the factories of modules and handlers in one list, in the order they came. Adding does not
 * look for duplicates; a search runs from the back, so a later registration hides an earlier one
 * with the same id, and dropping it uncovers the earlier one again.
 */
#include "host/registry/Registry.h"

#include "host/core/CallLog.h"
#include "host/core/Host.h"

const UString kEventsModuleID = u"host.module.events";
const UString kEventsHandlerID = u"host.handler.events";

namespace host {

Registry& Registry::Instance() {
    return Host::Current().Factories();
}

void Registry::AddModuleFactory(const UString& id, Module::Factory factory) {
    // The factory is stored without its type, so kind is the only record of what it may be cast
    // back to; a search must match kind as well as id.
    entries.push_back({RegistryEntry::Kind::Module, ToUTF8(id), reinterpret_cast<void*>(factory)});
}

void Registry::AddHandlerFactory(const UString& id, HandlerFactory factory) {
    entries.push_back({RegistryEntry::Kind::Handler, ToUTF8(id), reinterpret_cast<void*>(factory)});
}

Module::Factory Registry::FindModuleFactory(const UString& id) const {
    const std::string key = ToUTF8(id);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->kind == RegistryEntry::Kind::Module && it->id == key) {
            return reinterpret_cast<Module::Factory>(it->factory);
        }
    }
    return nullptr;
}

HandlerFactory Registry::FindHandlerFactory(const UString& id) const {
    const std::string key = ToUTF8(id);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->kind == RegistryEntry::Kind::Handler && it->id == key) {
            return reinterpret_cast<HandlerFactory>(it->factory);
        }
    }
    return nullptr;
}

std::vector<RegistryEntry> Registry::Entries() const {
    return entries;
}

void Registry::DropFrom(std::size_t first) {
    // A position at the end drops nothing, so a library that registered nothing needs no check by
    // the caller.
    if (first < entries.size())
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(first), entries.end());
}

}  // namespace host
