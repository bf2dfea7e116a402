#pragma once

#include "host/core/HostApi.h"

// The toolkit's base of controls; here, the defaults its controls share.
class HOST_API UI_ControlView {
public:
    // The size, in view units, of the text controls draw when nothing else is set.
    static float DefaultTextSize();
};
