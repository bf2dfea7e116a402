#pragma once

#include <optional>
#include <utility>

struct _XDisplay;

namespace testsupport {

// What a window manager reads of a window and sends to it, through a connection of its own to
// the display in DISPLAY. Windows are the X server's ids.
class WindowManagerView {
public:
    WindowManagerView();
    WindowManagerView(const WindowManagerView&) = delete;
    WindowManagerView& operator=(const WindowManagerView&) = delete;
    ~WindowManagerView();

    // The smallest size the window allows, from its WM_NORMAL_HINTS; none without one.
    std::optional<std::pair<int, int>> MinimumSize(unsigned long window) const;
    // What the window's close button does: WM_DELETE_WINDOW in a WM_PROTOCOLS message.
    void Close(unsigned long window) const;

private:
    _XDisplay* display;
};

}  // namespace testsupport
