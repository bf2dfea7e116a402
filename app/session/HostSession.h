#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "host/core/Host.h"
#include "host/events/SDKErrors.h"
#include "host/registry/ModuleLibrary.h"
#include "host/ui/WorkspaceFrame.h"

class Handler;
class Inkvane;
class Module;
class TabView;
class UI_MultiColumnTree;
class ViewBase;
namespace host {
class Project;
}

namespace app {

// The host side of one run: the module library loaded as the host loads it, the module made
// through its export, the handler made through the factory it registered, and the Events panel
// in a workspace frame. The program reaches the module through these only. The session owns the
// host the module runs in, which is the current host while the session lives.
class HostSession {
public:
    // Loads the library into the host given and makes the module and the handler; throws
    // std::runtime_error (the library's ModuleLoadError included) with a one-line reason.
    HostSession(std::unique_ptr<host::Host> host, const std::string& modulePath, int width,
                int height);
    // The same in a host of its own.
    HostSession(const std::string& modulePath, int width, int height);
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;
    // The handler goes first, taking the panel down while its frame still exists.
    ~HostSession();

    // Called in a handler, while the session still holds its library: throws the program's own
    // equal of the exception being handled. An exception the module threw is destroyed by the
    // module's code, and on Windows, where the module carries its own C++ runtime, that code
    // goes with the library; so nothing the module threw may outlive the session.
    [[noreturn]] static void RethrowAsOwn();

    const host::ModuleLibrary& Library() const noexcept { return library; }
    host::Host& Host() const noexcept { return *hostObject; }

    // Asks the handler for the panel in the frame, docks it there, then settles.
    void OpenPanel();
    // What the host does after anything happened: runs the queued tasks (announcements among
    // them), lays the frame out and paints it.
    void Settle();
    // Lays the frame out and paints it, leaving the queue for its next delivery.
    void Repaint();
    // The events in the host's buffer that the list's last copy of it lacks: those held back
    // from the list until their announcement is delivered.
    static std::size_t HeldEvents();

    WorkspaceFrame& Frame() noexcept { return *frame; }
    const WorkspaceFrame& Frame() const noexcept { return *frame; }
    TabView* Panel() const noexcept { return panel; }
    // The context of the latest paint, the host's own paints among input included.
    Inkvane& LastPaint() const noexcept { return *frame->GetInkvane(); }

    // The panel's pieces as the host sees them, found afresh on each call; null when absent.
    UI_MultiColumnTree* Tree() const;
    // The view that shows the tree: the event list.
    ViewBase* ListView() const;
    // The tree's top-left corner in the frame's coordinates; (0, 0) without a list.
    PointT<float> TreeOriginInFrame() const;
    // Every view under the panel, parents before their subviews.
    std::vector<ViewBase*> Views() const;

private:
    // First, so that it outlives the library: what the library does as it unloads reaches it.
    std::unique_ptr<host::Host> hostObject;
    host::ModuleLibrary library;
    std::unique_ptr<Module> module;
    host::Project* project = nullptr;
    std::unique_ptr<WorkspaceFrame> frame;
    std::unique_ptr<Handler> handler;
    TabView* panel = nullptr;
};

}  // namespace app
