/*
 * Talks to the X server over its own connection, reading a window's minimum size from its hints
 * and asking it to close; without a display both calls do nothing.
 */
#include "tests/app/window/WindowManagerView.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace testsupport {

WindowManagerView::WindowManagerView() : display(XOpenDisplay(nullptr)) {}

WindowManagerView::~WindowManagerView() {
    if (display) XCloseDisplay(display);
}

std::optional<std::pair<int, int>> WindowManagerView::MinimumSize(unsigned long window) const {
    XSizeHints hints{};
    long supplied = 0;
    if (!display || !XGetWMNormalHints(display, window, &hints, &supplied)) return {};
    // Hints may exist without a minimum size; the flag tells that apart from a minimum of zero.
    if (!(hints.flags & PMinSize)) return {};
    return std::pair{hints.min_width, hints.min_height};
}

void WindowManagerView::Close(unsigned long window) const {
    if (!display) return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    // Xlib buffers requests; the flush sends the message now.
    XFlush(display);
}

}  // namespace testsupport
