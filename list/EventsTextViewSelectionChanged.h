#pragma once

#include "host/messaging/Message.h"

namespace Nelvara {

// Broadcast by the list on its own station when its selected event may have changed. It carries
// nothing: a receiver asks the list for the new state.
class EventsTextViewSelectionChanged : public MessageImpl<EventsTextViewSelectionChanged> {};

}  // namespace Nelvara
