#include "app/window/DisplayWatch.h"

#include <gtk/gtk.h>

#include <cstdlib>
#include <utility>

#include "app/window/PanelWindow.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif

namespace app::window {
namespace {

std::string DisplayName() {
    if (const char* x = std::getenv("DISPLAY"); x && *x) return x;
    if (const char* wayland = std::getenv("WAYLAND_DISPLAY"); wayland && *wayland) {
        return wayland;
    }
    return {};
}

#ifdef GDK_WINDOWING_X11
// Xlib calls its handler when the connection breaks, and ends the program unless the handler
// returns and so does the display's exit handler after it; the connection then stays marked
// broken and every later call on it does nothing, so GTK can take its windows down quietly.
int ReturnFromIOError(Display*) {
    return 0;
}

void IgnoreIOErrorExit(Display*, void*) {}
#endif

}  // namespace

// The display the GTK window opens on, and below, the watch on it once it is open.
bool OpenDisplay(std::string& reason) {
    const std::string name = DisplayName();
    if (name.empty()) {
        reason = "--window: no display to open (DISPLAY is not set)";
        return false;
    }
    if (!gtk_init_check()) {
        reason = "--window: cannot open the display \"" + name + "\"";
        return false;
    }
    return true;
}

DisplayWatch::DisplayWatch(GdkDisplay* display, std::function<void()> lost)
    : display(display), name(gdk_display_get_name(display)), tell(std::move(lost)) {
    closed = g_signal_connect(display, "closed", G_CALLBACK(OnClosed), this);
#ifdef GDK_WINDOWING_X11
    if (GDK_IS_X11_DISPLAY(display)) {
        XSetIOErrorHandler(ReturnFromIOError);
        XSetIOErrorExitHandler(
            gdk_x11_display_get_xdisplay(display),
            [](Display*, void* self) { static_cast<DisplayWatch*>(self)->Notice(); }, this);
    }
#endif
}

DisplayWatch::~DisplayWatch() {
    if (pending) g_source_remove(pending);
    g_signal_handler_disconnect(display, closed);
#ifdef GDK_WINDOWING_X11
    // A connection that breaks from now on, while the program writes what it has, is quietly
    // left broken too.
    if (GDK_IS_X11_DISPLAY(display)) {
        XSetIOErrorExitHandler(gdk_x11_display_get_xdisplay(display), IgnoreIOErrorExit, nullptr);
    }
#endif
}

void DisplayWatch::Notice() {
    if (lost) return;
    lost = true;
    // Told from the main loop, not from inside the call that found the connection broken.
    pending = g_idle_add_full(G_PRIORITY_HIGH, OnLost, this, nullptr);
}

gboolean DisplayWatch::OnLost(gpointer self) {
    auto* watch = static_cast<DisplayWatch*>(self);
    watch->pending = 0;
    watch->tell();
    return G_SOURCE_REMOVE;
}

void DisplayWatch::OnClosed(GdkDisplay*, gboolean isError, gpointer self) {
    if (isError) static_cast<DisplayWatch*>(self)->Notice();
}

}  // namespace app::window
