#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/cli/Action.h"

namespace app {

class HostSession;

// Plays actions on the open panel as a user and the plug-ins would, each followed by the host's
// pump, layout and paint. Clicks, scrolls and the filter reach the panel as the host's input
// events through its frame, as the window's do. An action that cannot be carried out (a row beyond
// those shown) throws InputError naming it; one that is valid but does nothing (a filter without
// the filter row, a click on a disabled button) is passed to warn and skipped, as the same click
// would do nothing in the host.
class ActionRunner {
public:
    using Warn = std::function<void(const std::string&)>;

    ActionRunner(HostSession& session, Warn warn) : session(session), warn(std::move(warn)) {}

    void Run(const std::vector<Action>& actions);
    void Run(const Action& action);

private:
    void CheckRows(const Action& action) const;
    void Click(const Action& action, int commandID);
    void Choose(const Action& action);

    HostSession& session;
    Warn warn;
};

}  // namespace app
