/*
 * Fallback answers for a command that reaches the plain base class: a status query is declined
 * with the out-arguments untouched, and only kShowHelpCommand counts as carried out.
 */
#include "host/ui/CommandHandler.h"

#include "host/core/CallLog.h"

CommandHandler::~CommandHandler() = default;

bool CommandHandler::FindCommandStatus(int, bool&, bool&, MenuMark&, UString&) { return false; }

void CommandHandler::UpdateCommandForDisableMenuAppStatus(int, bool&) {}

bool CommandHandler::ObeyCommand(const Command& command) {
    host::RecordCall("CommandHandler::ObeyCommand",
                     [&] { return host::CallArgs{{"id", std::int64_t{command.GetID()}}}; });
    return command.GetID() == kShowHelpCommand;
}
