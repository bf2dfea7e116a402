// What the library does while it loads. One object in one unit performs every step, so their
// order is the code's and not the linker's.
#include "list/EventSuiteStation.h"
#include "module/EventsHandler.h"
#include "module/EventsModule.h"

namespace Nelvara {
namespace {

struct LoadTimeSetup {
    LoadTimeSetup() {
        Handler::RegisterFactory(kEventsHandlerID, &CreateHandler);
        // Function-local constants: unload destroys them in the reverse order of this.
        EventsHandlerTag();
        EventSuiteStationName();
        // Last of all, so the host sees the module factory only when the library is ready.
        Module::RegisterFactory(kEventsModuleID, &CreateModule);
    }
};

const LoadTimeSetup loadTimeSetup;

}  // namespace
}  // namespace Nelvara
