#pragma once

#include "host/core/HostApi.h"
#include "host/core/UString.h"
#include "host/ui/Command.h"

// Something that carries out commands and says whether a command is available. The defaults
// handle nothing.
class HOST_API CommandHandler {
public:
    CommandHandler() = default;
    CommandHandler(const CommandHandler&) = delete;
    CommandHandler& operator=(const CommandHandler&) = delete;
    virtual ~CommandHandler();

    // Fills in the state of command id and returns true when this handler knows the command;
    // otherwise returns false and leaves the out-arguments alone.
    virtual bool FindCommandStatus(int id, bool& enabled, bool& checked, MenuMark& mark,
                                   UString& text);
    // Lets the handler grey out id while the application is busy; the default leaves it as is.
    virtual void UpdateCommandForDisableMenuAppStatus(int id, bool& enabled);
    // Carries out the command and returns true when it was handled. The default handles the
    // framework's own kShowHelpCommand and nothing else.
    virtual bool ObeyCommand(const Command& command);
};
