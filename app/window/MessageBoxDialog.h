#pragma once

#include <gtk/gtk.h>

#include "host/ui/MessageBox.h"

namespace app::window {

// A message box as a real modal dialog: a window transient for parent with the caption as its
// title, the text wrapped (and scrollable when long) and an OK button, which takes the keyboard
// focus; Enter, Escape, OK and closing the window close it. Runs a nested main loop and returns
// only when the box has closed, as a modal box does on the real platform. closeNow, when given,
// is set to the dialog while it is open, so that a quit can close it.
int RunMessageBoxDialog(GtkWindow* parent, const host::MessageBoxRecord& box, GtkWindow** closeNow);

// What the box answers: its only button.
inline constexpr int kMessageBoxOKResult = 1;

}  // namespace app::window
