#include "app/session/HostSession.h"

#include <new>
#include <stdexcept>

#include "app/feed/InputError.h"
#include "app/session/EnvironmentError.h"
#include "host/core/Project.h"
#include "host/events/EventBuffer.h"
#include "host/messaging/UIQueue.h"
#include "host/registry/Registry.h"
#include "host/toolkit/TreeProbe.h"
#include "host/toolkit/UI_MultiColumnTree.h"
#include "host/ui/Handler.h"
#include "host/ui/TabView.h"

namespace app {

HostSession::HostSession(const std::string& modulePath, int width, int height)
    : HostSession(std::make_unique<host::Host>(), modulePath, width, height) {}

HostSession::HostSession(std::unique_ptr<host::Host> ownHost, const std::string& modulePath,
                         int width, int height)
    : hostObject(std::move(ownHost)), library(modulePath) {
    try {
        module.reset(library.Export()(kEventsModuleID));
        if (!module) throw std::runtime_error(modulePath + ": the module's export gave no module");
        const Module::Factory registered =
            host::Registry::Instance().FindModuleFactory(kEventsModuleID);
        if (!registered)
            throw std::runtime_error(modulePath + ": the module registered no factory");
        // The registered factory must make the same kind of module as the export.
        std::unique_ptr<Module> viaRegistry(registered(kEventsModuleID));
        if (!viaRegistry) {
            throw std::runtime_error(modulePath +
                                     ": the module's registered factory gave no module");
        }
        const host::HandlerFactory factory =
            host::Registry::Instance().FindHandlerFactory(kEventsHandlerID);
        if (!factory) throw std::runtime_error(modulePath + ": the module registered no handler");
        project = host::Project::Create("nelvara-host");
        frame = std::make_unique<WorkspaceFrame>(width, height);
        handler.reset(factory(kEventsHandlerID, InterfaceRef<IProject>(project)));
        if (!handler)
            throw std::runtime_error(modulePath + ": the handler factory gave no handler");
    } catch (...) {
        // A session that is not made runs no destructor: what it had made goes here, and what
        // was thrown is replaced while the library is still loaded.
        handler.reset();
        frame.reset();
        module.reset();
        if (project) project->Release();
        project = nullptr;
        hostObject->Queue().Discard();
        RethrowAsOwn();
    }
}

HostSession::~HostSession() {
    handler.reset();
    frame.reset();
    module.reset();
    if (project) project->Release();
    // The module's tasks still queued are its code: they go before its library does.
    hostObject->Queue().Discard();
}

void HostSession::RethrowAsOwn() {
    try {
        throw;
    } catch (const InputError&) {
        throw;  // only the program makes these
    } catch (const EnvironmentError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw std::bad_alloc();
    } catch (const std::exception& e) {
        throw std::runtime_error(e.what());
    } catch (...) {
        throw std::runtime_error("the module failed with an exception of no standard type");
    }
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
    host::UIQueue::Instance().Pump();
    Repaint();
}

void HostSession::Repaint() {
    frame->LayoutAndPaint();
}

std::size_t HostSession::HeldEvents() {
    const host::EventBuffer& buffer = host::EventBuffer::Instance();
    const std::size_t size = buffer.Size();
    const std::size_t copied = buffer.LastCopySize();
    // After "Clear All" the list's copy may be longer than the emptied buffer until it is
    // taken again.
    return size > copied ? size - copied : 0;
}

ViewBase* HostSession::ListView() const {
    const UI_MultiColumnTree* tree = Tree();
    if (!tree) return nullptr;
    for (ViewBase* view : Views()) {
        const auto node = view->GetNode();
        if (!node) continue;
        for (const auto& child : node->GetChildren()) {
            if (child.get() == tree) return view;
        }
    }
    return nullptr;
}

PointT<float> HostSession::TreeOriginInFrame() const {
    const ViewBase* list = ListView();
    const UI_MultiColumnTree* tree = Tree();
    if (!list || !tree) return {};
    // The tree is placed in the coordinates of the list's parent, as the list's own rectangle.
    const ViewBase* parent = list->GetSuperView();
    const PointT<int> base = parent ? parent->OriginInFrame() : PointT<int>{};
    const RectF placed = host::TreeProbe::PlacedRect(*tree);
    return {static_cast<float>(base.x) + placed.left, static_cast<float>(base.y) + placed.top};
}

UI_MultiColumnTree* HostSession::Tree() const {
    return host::TreeProbe::FindTree(frame->RootNode().get());
}

std::vector<ViewBase*> HostSession::Views() const {
    return panel ? frame->PanelViews() : std::vector<ViewBase*>{};
}

}  // namespace app
