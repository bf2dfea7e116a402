#pragma once

#include <gtk/gtk.h>

namespace app::window {

// Gives memory back after the window has shrunk. GTK's renderer lets go of what it kept for a
// larger size (its textures of the old frames) only as later frames are drawn, which would
// otherwise wait for the user's next input: so after a shrink the area draws a few frames more
// of its own accord, and after the last the allocators give back the pages left free.
class ShrinkSettler {
public:
    ShrinkSettler() = default;
    ShrinkSettler(const ShrinkSettler&) = delete;
    ShrinkSettler& operator=(const ShrinkSettler&) = delete;

    // The area has been given this size.
    void Resized(GtkWidget* area, int width, int height);

private:
    static gboolean OnFrame(GtkWidget* area, GdkFrameClock*, gpointer self);

    // The largest size drawn since memory was last given back, and the frames still to draw
    // before it is.
    long long largestArea = 0;
    int framesToSettle = 0;
    guint tick = 0;
};

}  // namespace app::window
