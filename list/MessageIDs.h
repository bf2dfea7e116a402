#pragma once

#include "host/events/SDKErrors.h"
#include "list/EventsTextViewSelectionChanged.h"

namespace Nelvara {

// The ids the list and the panel compare incoming messages with. Each is computed on first use
// from the type's decorated name and kept in one module-wide variable.
inline MessageID SDKEventBufferChangedID() { return SDKErrors::SDKEventBufferChanged::TypeID(); }
inline MessageID SelectionChangedID() { return EventsTextViewSelectionChanged::TypeID(); }

}  // namespace Nelvara
