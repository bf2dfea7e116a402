#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace app {
class HostSession;
class LiveFeed;
}  // namespace app

namespace app::window {

// Opens the default display for GTK, before anything else is done; false, with a one-line
// reason naming the display, when there is none or it cannot be opened.
bool OpenDisplay(std::string& reason);

// The panel in a desktop window: one drawing area that shows the renderer's paint of the host's
// frame, its input turned into the host's clicks, keys, scrolls and resizes, message boxes as
// modal dialogs, and the live session ticked from the main loop. The title follows the number of
// events in the host's buffer, and says how many lines of the events file were skipped. Each
// toolkit's window only translates and draws; WindowController keeps the rules.
class PanelWindow {
public:
    PanelWindow(HostSession& session, LiveFeed& live, std::size_t skippedOnLoad = 0);
    PanelWindow(const PanelWindow&) = delete;
    PanelWindow& operator=(const PanelWindow&) = delete;
    ~PanelWindow();

    // Shows the window and runs until it is closed, Ctrl+Q is pressed, SIGINT or SIGTERM
    // arrives or the display goes away; an open box is closed first. Returns the line that
    // says which display went away, or nothing when the window closed in order. With
    // NELVARA_WINDOW_READY=1 in the environment it prints "painted WxH" on standard error once
    // each new size is on the screen.
    std::string Run();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace app::window
