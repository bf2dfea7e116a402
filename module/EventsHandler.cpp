#include "module/EventsHandler.h"

#include <new>

#include "host/core/Localizer.h"
#include "host/registry/Module.h"
#include "host/ui/TabView.h"
#include "host/ui/WindowRegistry.h"

namespace Nelvara {
namespace {

constexpr const char* kTitleKey = "$$$/Vorentas/Handlers/Events/Events=Events";

}  // namespace

const std::string& EventsHandlerTag() {
    static const std::string tag = "events";
    return tag;
}

Handler* CreateHandler(const UString& id, InterfaceRef<IProject> project) {
    // Without memory nothing is built and project is not copied; it is released on return.
    return new (std::nothrow) EventsHandler(id, project);
}

EventsHandler::EventsHandler(const UString& id, InterfaceRef<IProject> project)
    : Handler(id, project, kEventsHandlerID) {
    AddWindowClass(kEventsWindowTypeID, kEventsHandlerID, kWindowClassType_Panel);
    const UString title = Localizer::Get().GetString(kTitleKey);
    AddWindow(kEventsWindowTypeID, kDefaultWindowID, title, kDefaultWindowContextID);
}

EventsHandler::~EventsHandler() {
    if (view) view.Get()->Destroy();
    RemoveWindowClass(kEventsWindowTypeID);
    // The holder goes next and deletes the panel.
}

bool EventsHandler::ObeyCommand(const Command& command) {
    switch (command.GetID()) {
        case kSelectFindBoxCommand:
            if (OnSelectFindBox(command)) return true;
            break;
        case kSelectNextPanelCommand:
            if (OnSelectNextPanel(command)) return true;
            break;
        case kSelectPreviousPanelCommand:
            if (OnSelectPreviousPanel(command)) return true;
            break;
        default:
            break;
    }
    return CommandHandler::ObeyCommand(command);
}

const std::string& EventsHandler::GetHandlerTag() { return EventsHandlerTag(); }

TabView* EventsHandler::CreateTabView(WorkspaceFrame* frame) {
    // A panel held before is deleted once the new one is stored; its Destroy() is not called.
    auto* panel = new EventsView(this, GetHandlerTag());
    view.Store(panel);
    const UString title = Localizer::Get().GetString(kTitleKey);
    panel->Create(kEventsHandlerID, title, frame, true);
    return panel;
}

}  // namespace Nelvara
