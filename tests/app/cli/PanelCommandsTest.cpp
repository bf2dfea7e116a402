// The program keeps its own copy of the panel's command ids, since it reaches the panel only
// through the host: the two must agree.
#include <gtest/gtest.h>

#include "app/cli/PanelCommands.h"
#include "panel/EventsCommands.h"

namespace {

TEST(PanelCommandsTest, TheProgramsIdsAreThePanels) {
    static_assert(app::kEventsClearAllCommand == Nelvara::kEventsClearAllCommand);
    static_assert(app::kEventsDetailsCommand == Nelvara::kEventsDetailsCommand);
    static_assert(app::kEventsShowAllCommand == Nelvara::kEventsShowAllCommand);
    static_assert(app::kEventsShowInformationCommand == Nelvara::kEventsShowInformationCommand);
    static_assert(app::kEventsShowErrorsCommand == Nelvara::kEventsShowErrorsCommand);
    static_assert(app::kEventsShowWarningsCommand == Nelvara::kEventsShowWarningsCommand);
    // Every id the panel hands out is one of the six.
    EXPECT_EQ(Nelvara::kLastPanelCommand - Nelvara::kFirstPanelCommand + 1, 6);
}

}  // namespace
