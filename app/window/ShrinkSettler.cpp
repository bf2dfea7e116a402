/*
 * Counts frames down after the area shrinks, then returns free pages; Resized starts the tick
 * callback and OnFrame ends it.
 */
#include "app/window/ShrinkSettler.h"

#include <algorithm>

#include "host/core/Allocator.h"

namespace app::window {
namespace {

constexpr int kFramesAfterShrink = 4;

}  // namespace

void ShrinkSettler::Resized(GtkWidget* area, int width, int height) {
    const long long size = static_cast<long long>(width) * height;
    if (size < largestArea) {
        framesToSettle = kFramesAfterShrink;
        if (!tick && area) tick = gtk_widget_add_tick_callback(area, OnFrame, this, nullptr);
    }
    largestArea = std::max(largestArea, size);
}

// Each frame after a shrink asks for the next.
gboolean ShrinkSettler::OnFrame(GtkWidget* area, GdkFrameClock*, gpointer self) {
    auto* settler = static_cast<ShrinkSettler*>(self);
    // From 4, three calls queue a draw and the fourth settles.
    if (--settler->framesToSettle > 0) {
        gtk_widget_queue_draw(area);
        return G_SOURCE_CONTINUE;
    }
    // The callback ends here, so the id is cleared to let a later shrink add another.
    settler->tick = 0;
    settler->largestArea = 0;
    host::AllocatorControl::ReturnFreePages();
    return G_SOURCE_REMOVE;
}

}  // namespace app::window
