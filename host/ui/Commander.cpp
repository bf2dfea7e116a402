/*
 * Both calls go through the virtual CommandHandler methods, so the most derived override decides
 * the answer.
 */
#include "host/ui/Commander.h"

Commander::~Commander() = default;

bool Commander::SendCommand(int id) { return ObeyCommand(Command(id)); }

bool Commander::QueryCommandStatus(int id, bool& enabled, bool& checked, MenuMark& mark,
                                   UString& text) {
    return FindCommandStatus(id, enabled, checked, mark, text);
}
