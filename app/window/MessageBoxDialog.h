#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "host/ui/MessageBox.h"

namespace app::window {

// A message box as a real modal dialog: a window transient for parent with the caption as its
// title, the text wrapped in a read-only view and an OK button, which takes the keyboard focus;
// Enter, Escape, OK and closing the window close it. The box is as tall as its wrapped text
// needs, up to most of the screen's height, past which the text scrolls with its scrollbar shown;
// long lines widen it, up to a little over half the screen's width. A long text is shown as
// ShownBoxText cuts it. The view lays the text out as it is shown, so that the box opens at once
// whatever the text. Runs a nested main loop and returns only when the box has closed, as a
// modal box does on the real platform.
// closeNow, when given, is set to the dialog while it is open, so that a quit can close it;
// quit is called when the user asks the program to quit from the box (Ctrl+Q).
int RunMessageBoxDialog(GtkWindow* parent, const host::MessageBoxRecord& box, GtkWindow** closeNow,
                        const std::function<void()>& quit = {});

// What the box answers: its only button.
inline constexpr int kMessageBoxOKResult = 1;

}  // namespace app::window
