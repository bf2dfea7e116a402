/*
 * Creates the station name on the first call; later calls return that object.
 */
#include "list/EventSuiteStation.h"

namespace Nelvara {

const ImmutableString& EventSuiteStationName() {
    static const ImmutableString name =
        ImmutableString::CreateStatic("pib.zarvolink.sdkeventsuite");
    return name;
}

}  // namespace Nelvara
