/*
 * Loads the events module, makes its handler and panel, and runs them in a workspace frame. The
 * constructor gets as far as the handler; OpenPanel has to follow before the panel's buttons and
 * popup can be found, and Settle brings the painted result up to date after a change. The lookups
 * search the live views or nodes on each call.
 */
#include "app/HostSession.h"

#include <stdexcept>

#include "host/core/Project.h"
#include "host/messaging/UIQueue.h"
#include "host/registry/Registry.h"
#include "host/toolkit/TreeDriver.h"
#include "host/toolkit/UI_MultiColumnTree.h"
#include "host/ui/Handler.h"
#include "host/ui/TabView.h"
#include "host/ui/TextButton.h"
#include "host/ui/TextPopup.h"

namespace app {
namespace {

// Goes depth first with each view ahead of its children, so the finders below return the first
// match in that order. The view passed in is not added itself.
void CollectViews(ViewBase* view, std::vector<ViewBase*>& views) {
    for (ViewBase* sub : view->GetSubViews()) {
        views.push_back(sub);
        CollectViews(sub, views);
    }
}

}  // namespace

HostSession::HostSession(const std::string& modulePath, int width, int height)
    : library(modulePath) {
    module.reset(library.Export()(kEventsModuleID));
    if (!module) throw std::runtime_error(modulePath + ": the module's export gave no module");
    const Module::Factory registered =
        host::Registry::Instance().FindModuleFactory(kEventsModuleID);
    if (!registered) throw std::runtime_error(modulePath + ": the module registered no factory");
    // The registered factory must make the same kind of module as the export.
    std::unique_ptr<Module> viaRegistry(registered(kEventsModuleID));
    // This second module serves only as a check and is destroyed when the constructor ends.
    if (!viaRegistry) {
        throw std::runtime_error(modulePath + ": the module's registered factory gave no module");
    }
    const host::HandlerFactory factory =
        host::Registry::Instance().FindHandlerFactory(kEventsHandlerID);
    if (!factory) throw std::runtime_error(modulePath + ": the module registered no handler");
    project = host::Project::Create("nelvara-host");
    frame = std::make_unique<WorkspaceFrame>(width, height);
    handler.reset(factory(kEventsHandlerID, InterfaceRef<IProject>(project)));
    if (!handler) {
        // The destructor does not run for an object whose constructor throws, so the project has
        // to be released by hand here.
        project->Release();
        throw std::runtime_error(modulePath + ": the handler factory gave no handler");
    }
}

HostSession::~HostSession() {
    // The handler was given the project, so it goes before the project is released. library is a
    // member and outlasts this body, so it is still there while the objects made through it are
    // destroyed.
    handler.reset();
    frame.reset();
    module.reset();
    if (project) project->Release();
    // The buffer and the queue are shared across the process, so what this session left in them
    // would otherwise reach the next one.
    host::EventBuffer::Instance().Clear();
    host::UIQueue::Instance().Discard();
}

void HostSession::OpenPanel() {
    TabViewCreator* creator = handler.get();
    panel = creator->CreateTabView(frame.get());
    if (!panel) throw std::runtime_error(library.Path() + ": the handler gave no panel");
    // The workspace docks the new panel: it hands it its place in the frame, so the panel lays
    // itself out for the edition and language before the first paint.
    const Rect client = frame->GetClientRect();
    frame->Resize(client.Width(), client.Height());
    Settle();
}

void HostSession::Settle() {
    // Queued work runs first, so that what it changes is in the paint.
    host::UIQueue::Instance().Pump();
    lastPaint = &frame->LayoutAndPaint();
}

UI_MultiColumnTree* HostSession::Tree() const {
    return host::TreeDriver::FindTree(frame->RootNode().get());
}

std::vector<ViewBase*> HostSession::Views() const {
    std::vector<ViewBase*> views;
    // Until OpenPanel has run the list stays empty, and both finders return null.
    if (panel) CollectViews(panel, views);
    return views;
}

TextButton* HostSession::FindButton(int commandID) const {
    for (ViewBase* view : Views()) {
        auto* button = dynamic_cast<TextButton*>(view);
        if (button && button->GetCommandID() == commandID) return button;
    }
    return nullptr;
}

TextPopup* HostSession::FindPopup() const {
    for (ViewBase* view : Views()) {
        if (auto* popup = dynamic_cast<TextPopup*>(view)) return popup;
    }
    return nullptr;
}

}  // namespace app
