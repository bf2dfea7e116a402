/*
 * Decides whether a loaded library is a module, checking its export first, then the registry for a
 * factory under kEventsModuleID.
 */
#include "host/registry/ModuleLibrary.h"

#include "host/registry/Registry.h"

namespace host {

const char* ModuleLibrary::Refusal(bool hasExport) {
    if (!hasExport) return "it has no export of the module factory";
    if (!Registry::Instance().FindModuleFactory(kEventsModuleID)) {
        return "it registered no module factory while loading";
    }
    return nullptr;
}

}  // namespace host
