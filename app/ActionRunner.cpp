#include "app/ActionRunner.h"

#include <boost/date_time/posix_time/posix_time.hpp>

#include "app/HostSession.h"
#include "host/toolkit/TreeDriver.h"
#include "host/ui/TextButton.h"
#include "host/ui/TextPopup.h"

namespace app {

void ActionRunner::Run(const std::vector<Action>& actions) {
    for (const Action& action : actions) Run(action);
}

void ActionRunner::Run(const Action& action) {
    UI_MultiColumnTree* tree = session.Tree();
    switch (action.kind) {
        case Action::Kind::Report: {
            SDKErrors::Event event = action.report.event;
            // A live report is stamped when the host takes it.
            if (!action.report.hasTime) {
                event.time = boost::posix_time::microsec_clock::local_time();
            }
            host::EventBuffer::Instance().Report(std::move(event));
            break;
        }
        case Action::Kind::Select:
            if (!tree) break;
            host::TreeDriver::ClickRow(*tree, action.rows.front(), Flags<unsigned char>());
            for (std::size_t k = 1; k < action.rows.size(); ++k) {
                host::TreeDriver::ClickRow(*tree, action.rows[k],
                                           Flags<unsigned char>(kModifierControl));
            }
            break;
        case Action::Kind::DoubleClick:
            if (tree) {
                host::TreeDriver::DoubleClickRow(*tree, action.rows.front(), PointT<float>{},
                                                 Flags<unsigned char>());
            }
            break;
        case Action::Kind::ClickDetails:
        case Action::Kind::ClickClear:
            if (TextButton* button = session.FindButton(action.kind == Action::Kind::ClickDetails
                                                            ? kDetailsButtonCommand
                                                            : kClearAllButtonCommand)) {
                button->Click();
            }
            break;
        case Action::Kind::Filter:
            Choose(action.filter);
            break;
        case Action::Kind::Scroll:
            if (tree) host::TreeDriver::ScrollBy(*tree, action.scrollRows);
            break;
        case Action::Kind::Resize:
            session.Frame().Resize(action.width, action.height);
            break;
    }
    session.Settle();
}

void ActionRunner::Choose(Action::Filter filter) {
    TextPopup* popup = session.FindPopup();
    if (!popup) return;
    int command = kShowAllItemCommand;
    switch (filter) {
        case Action::Filter::All:
            command = kShowAllItemCommand;
            break;
        case Action::Filter::Information:
            command = kInformationItemCommand;
            break;
        case Action::Filter::Warning:
            command = kWarningItemCommand;
            break;
        case Action::Filter::Error:
            command = kErrorItemCommand;
            break;
    }
    const auto& items = popup->GetItems();
    for (std::size_t i = 0; i < items.size(); ++i) {
        // A hidden popup takes no choice; ChooseItem refuses it.
        if (items[i].commandID == command) {
            popup->ChooseItem(i);
            return;
        }
    }
}

}  // namespace app
