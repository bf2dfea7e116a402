#pragma once

#include <vector>

#include "app/Action.h"

namespace app {

class HostSession;

// The commands the panel's buttons and filter items carry, as the host sees them on its controls.
inline constexpr int kClearAllButtonCommand = 15001;
inline constexpr int kDetailsButtonCommand = 15002;
inline constexpr int kShowAllItemCommand = 15003;
inline constexpr int kInformationItemCommand = 15004;
inline constexpr int kErrorItemCommand = 15005;
inline constexpr int kWarningItemCommand = 15006;

// Plays actions on the open panel as a user and the plug-ins would, each followed by the host's
// pump, layout and paint. An action with nothing to act on (no such row, no filter row) does
// nothing, as the same click would in the host.
class ActionRunner {
public:
    explicit ActionRunner(HostSession& session) : session(session) {}

    void Run(const std::vector<Action>& actions);
    void Run(const Action& action);

private:
    void Choose(Action::Filter filter);

    HostSession& session;
};

}  // namespace app
