// A build without a window toolkit: --window says so, before anything is loaded.
#include "app/session/EnvironmentError.h"
#include "app/window/PanelWindow.h"

namespace app::window {

bool OpenDisplay(std::string& reason) {
    reason = "--window: this build has no window (it is built without GTK 4)";
    return false;
}

struct PanelWindow::Impl {};

PanelWindow::PanelWindow(HostSession&, LiveFeed&, std::size_t) {}

PanelWindow::~PanelWindow() = default;

std::string PanelWindow::Run() {
    std::string reason;
    OpenDisplay(reason);
    throw EnvironmentError(reason);
}

}  // namespace app::window
