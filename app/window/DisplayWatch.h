#pragma once

#include <gdk/gdk.h>

#include <functional>
#include <string>

namespace app::window {

// Tells when the display the window is on goes away: its server shut down or the connection to
// it broke. GDK's own handling of a broken X connection ends the program on the spot; with a
// watch the program is told instead, once, from its main loop, and can close in order. One watch
// at a time.
class DisplayWatch {
public:
    DisplayWatch(GdkDisplay* display, std::function<void()> lost);
    DisplayWatch(const DisplayWatch&) = delete;
    DisplayWatch& operator=(const DisplayWatch&) = delete;
    ~DisplayWatch();

    bool Lost() const noexcept { return lost; }
    // The display's name as the user gave it (":1").
    const std::string& Name() const noexcept { return name; }

private:
    void Notice();
    static gboolean OnLost(gpointer self);
    static void OnClosed(GdkDisplay*, gboolean isError, gpointer self);

    GdkDisplay* display;
    std::string name;
    std::function<void()> tell;
    bool lost = false;
    guint pending = 0;
    gulong closed = 0;
};

}  // namespace app::window
