// What the library does while it loads. One object in one unit performs every step, so their
// order is the code's and not the linker's.
#include "list/EventSuiteStation.h"
#include "module/EventsHandler.h"
#include "module/EventsModule.h"

namespace Nelvara {
namespace {

struct LoadTimeSetup {
    LoadTimeSetup() noexcept {
        // A failure escaping a static initialiser would end the host's whole process. Stopping
        // short of the module factory instead tells the host's loader that this library did not
        // load, and it unloads us.
        try {
            Handler::RegisterFactory(kEventsHandlerID, &CreateHandler);
            // Function-local constants: unload destroys them in the reverse order of this.
            EventsHandlerTag();
            EventSuiteStationName();
            // Last of all, so the host sees the module factory only when the library is ready.
            Module::RegisterFactory(kEventsModuleID, &CreateModule);
        } catch (...) {
        }
    }
};

const LoadTimeSetup loadTimeSetup;

}  // namespace
}  // namespace Nelvara
