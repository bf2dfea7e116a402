#pragma once

#include "host/core/HostApi.h"
#include "host/ui/CommandHandler.h"

// The handler a control reports to: a control made with a commander sends its command ids to
// the commander's ObeyCommand and asks it for their status. Views are commanders of the controls
// they hold; the application's commander takes the commands no view claims.
//
// CommandHandler is a virtual base so that a view, which is both a commander and a handler, has
// one ObeyCommand.
class HOST_API Commander : public virtual CommandHandler {
public:
    Commander() = default;
    ~Commander() override;

    // Sends command id as a control does; returns whether it was handled.
    bool SendCommand(int id);
    // Asks for the state of command id as a menu does: false when nobody knows the command.
    bool QueryCommandStatus(int id, bool& enabled, bool& checked, MenuMark& mark, UString& text);
};
