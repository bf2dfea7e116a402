#pragma once

#include "host/core/ImmutableString.h"

namespace Nelvara {

// The host station on which the event buffer's changes are announced; the list and the panel
// both listen on it. Built at load, destroyed at unload.
const ImmutableString& EventSuiteStationName();

}  // namespace Nelvara
