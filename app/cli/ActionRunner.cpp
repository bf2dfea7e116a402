#include "app/cli/ActionRunner.h"

#include <boost/date_time/posix_time/posix_time.hpp>

#include "app/cli/PanelCommands.h"
#include "app/feed/InputError.h"
#include "app/session/HostSession.h"
#include "host/events/EventBuffer.h"
#include "host/toolkit/TreeProbe.h"
#include "host/toolkit/UI_MultiColumnTree.h"
#include "host/ui/MessageBox.h"

namespace app {

void ActionRunner::Run(const std::vector<Action>& actions) {
    for (const Action& action : actions) Run(action);
}

void ActionRunner::Run(const Action& action) {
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
            CheckRows(action);
            // Rows are addressed through the list's automation, not pointed at: a row out of
            // view is selected where it is. A box on screen takes everything, as it takes input.
            if (UI_MultiColumnTree* tree = session.Tree(); tree && !host::IsMessageBoxOpen()) {
                tree->SelectRow(action.rows.front());
                for (std::size_t k = 1; k < action.rows.size(); ++k) {
                    tree->SelectRow(action.rows[k], Flags<unsigned char>(kModifierControl));
                }
            }
            break;
        case Action::Kind::DoubleClick:
            CheckRows(action);
            if (UI_MultiColumnTree* tree = session.Tree(); tree && !host::IsMessageBoxOpen())
                tree->OpenRow(action.rows.front());
            break;
        case Action::Kind::ClickDetails:
            Click(action, kEventsDetailsCommand);
            break;
        case Action::Kind::ClickClear:
            Click(action, kEventsClearAllCommand);
            break;
        case Action::Kind::Filter:
            Choose(action);
            break;
        case Action::Kind::Scroll:
            if (UI_MultiColumnTree* tree = session.Tree(); tree && !host::IsMessageBoxOpen())
                tree->ScrollByRows(action.scrollRows);
            break;
        case Action::Kind::Resize:
            session.Frame().Resize(action.width, action.height);
            break;
    }
    session.Settle();
}

void ActionRunner::CheckRows(const Action& action) const {
    const UI_MultiColumnTree* tree = session.Tree();
    const std::size_t shown = tree ? host::TreeProbe::RowCount(*tree) : 0;
    for (std::size_t row : action.rows) {
        if (row >= shown) {
            throw InputError("--do " + action.text + ": row " + std::to_string(row) +
                             " is beyond the " + std::to_string(shown) +
                             (shown == 1 ? " row" : " rows") + " shown (rows count from 0)");
        }
    }
}

void ActionRunner::Click(const Action& action, int commandID) {
    switch (session.Frame().ClickCommand(commandID)) {
        case ViewBase::CommandClick::NotCarried:
            warn("--do " + action.text + ": the panel shows no such button; nothing happens");
            break;
        case ViewBase::CommandClick::Disabled:
            warn("--do " + action.text + ": the button is disabled; nothing happens");
            break;
        case ViewBase::CommandClick::Done:
            break;
    }
}

void ActionRunner::Choose(const Action& action) {
    int command = kEventsShowAllCommand;
    switch (action.filter) {
        case Action::Filter::All:
            command = kEventsShowAllCommand;
            break;
        case Action::Filter::Information:
            command = kEventsShowInformationCommand;
            break;
        case Action::Filter::Warning:
            command = kEventsShowWarningsCommand;
            break;
        case Action::Filter::Error:
            command = kEventsShowErrorsCommand;
            break;
    }
    // The items are the filter popup's own: only edition 13 shows one.
    if (session.Frame().ClickCommand(command) == ViewBase::CommandClick::NotCarried) {
        warn("--do " + action.text +
             ": this edition has no filter row (it is in edition 13); nothing happens");
    }
}

}  // namespace app
