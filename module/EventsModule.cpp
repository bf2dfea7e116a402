#include "module/EventsModule.h"

#include <new>

namespace Nelvara {

EventsModule::EventsModule(const UString& moduleID) : Module(moduleID) {}

EventsModule::~EventsModule() = default;

Module* CreateModule(const UString& moduleID) {
    // A throwing Module constructor returns the memory through the matching delete.
    return new (std::nothrow) EventsModule(moduleID);
}

}  // namespace Nelvara
