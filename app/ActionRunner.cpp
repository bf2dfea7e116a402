/*
 * Plays scripted user actions against the open panel of a HostSession. Run takes one action at a
 * time, turns it into tree clicks, a button click, a filter choice, a scroll, a resize or an event
 * report, and then calls Settle so that the next action meets an up-to-date panel. Controls are
 * looked up through the session for each action, so no pointer is kept from one to the next. A row
 * that is not shown throws InputError from CheckRows, while a missing or disabled control only
 * draws a warning.
 */
#include "app/ActionRunner.h"

#include <boost/date_time/posix_time/posix_time.hpp>

#include "app/HostSession.h"
#include "app/InputError.h"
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
            // The action is const, so the event was copied above, and it is the copy that moves
            // into the buffer.
            host::EventBuffer::Instance().Report(std::move(event));
            break;
        }
        case Action::Kind::Select:
            // Checking all rows before the first click means that a bad row leaves the selection
            // untouched. It covers a null tree too: CheckRows then counts 0 rows and throws for
            // the first row asked for. The action must hold at least one row, since front() is
            // taken next.
            CheckRows(action);
            host::TreeDriver::ClickRow(*tree, action.rows.front(), Flags<unsigned char>());
            // The first click carries no modifier and the later ones carry Control: rows 2 and 5
            // are a plain click on 2, then a Control click on 5.
            for (std::size_t k = 1; k < action.rows.size(); ++k) {
                host::TreeDriver::ClickRow(*tree, action.rows[k],
                                           Flags<unsigned char>(kModifierControl));
            }
            break;
        case Action::Kind::DoubleClick:
            CheckRows(action);
            host::TreeDriver::DoubleClickRow(*tree, action.rows.front(), PointT<float>{},
                                             Flags<unsigned char>());
            break;
        case Action::Kind::ClickDetails:
        case Action::Kind::ClickClear: {
            TextButton* button = session.FindButton(action.kind == Action::Kind::ClickDetails
                                                        ? kDetailsButtonCommand
                                                        : kClearAllButtonCommand);
            if (!button || !button->IsShown()) {
                warn("--do " + action.text + ": the panel shows no such button; nothing happens");
            } else if (!button->IsEnabled()) {
                warn("--do " + action.text + ": the button is disabled; nothing happens");
            } else {
                button->Click();
            }
            break;
        }
        case Action::Kind::Filter:
            Choose(action);
            break;
        case Action::Kind::Scroll:
            if (tree) host::TreeDriver::ScrollBy(*tree, action.scrollRows);
            break;
        case Action::Kind::Resize:
            session.Frame().Resize(action.width, action.height);
            break;
    }
    // Reached after a warning too, but not when CheckRows throws.
    session.Settle();
}

void ActionRunner::CheckRows(const Action& action) const {
    const UI_MultiColumnTree* tree = session.Tree();
    const std::size_t shown = tree ? host::TreeDriver::RowCount(*tree) : 0;
    for (std::size_t row : action.rows) {
        // With 3 rows shown, row 2 passes and row 3 throws.
        if (row >= shown) {
            throw InputError("--do " + action.text + ": row " + std::to_string(row) +
                             " is beyond the " + std::to_string(shown) +
                             (shown == 1 ? " row" : " rows") + " shown (rows count from 0)");
        }
    }
}

void ActionRunner::Choose(const Action& action) {
    TextPopup* popup = session.FindPopup();
    if (!popup || !popup->IsShown()) {
        warn("--do " + action.text +
             ": this edition has no filter row (it is in edition 13); nothing happens");
        return;
    }
    int command = kShowAllItemCommand;
    switch (action.filter) {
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
    // Items are matched by command and not by position, so the order of the popup's items does not
    // matter; ChooseItem then gets the index found.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].commandID == command) {
            popup->ChooseItem(i);
            return;
        }
    }
    warn("--do " + action.text + ": the filter popup has no such item; nothing happens");
}

}  // namespace app
