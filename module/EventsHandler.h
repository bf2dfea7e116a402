#pragma once

#include <string>

#include "host/core/InterfaceRef.h"
#include "host/ui/Handler.h"
#include "module/ViewHolder.h"
#include "panel/EventsView.h"

namespace Nelvara {

// Commands the handler routes to its base's panel navigation.
constexpr int kSelectFindBoxCommand = 11311;
constexpr int kSelectNextPanelCommand = 11916;
constexpr int kSelectPreviousPanelCommand = 11917;

// The module's panel handler: registers the Events window class and window when it is made,
// creates the Events panel when the workspace asks for it, and tears the panel down when it goes.
class EventsHandler : public Handler {
public:
    EventsHandler(const UString& id, InterfaceRef<IProject> project);
    ~EventsHandler() override;

    // CommandHandler:
    bool ObeyCommand(const Command& command) override;
    // Handler:
    const std::string& GetHandlerTag() override;
    // TabViewCreator:
    TabView* CreateTabView(WorkspaceFrame* frame) override;

private:
    ViewHolder<EventsView> view;
};

// The handler factory, registered under kEventsHandlerID while the library loads. Returns null
// when no memory is to be had; the caller owns the handler.
Handler* CreateHandler(const UString& id, InterfaceRef<IProject> project);

// The handler's tag, "events": one object for the module's lifetime.
const std::string& EventsHandlerTag();

}  // namespace Nelvara
