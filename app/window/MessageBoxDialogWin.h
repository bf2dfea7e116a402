#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <functional>

#include "host/ui/MessageBox.h"

namespace app::window {

// A message box of the program's own, in place of the system's, which sizes itself to its whole
// text and grows past the screen: a modal dialog over the middle of owner with the caption as
// its title, the text (as ShownBoxText cuts it) in a read-only multi-line edit control that
// scrolls, and OK (and Cancel, where the flags ask for it). The box is as wide as the start of
// its text's lines, up to a share of the work area's width, and as tall as that text wrapped,
// up to a share of its height: never taller than the work area. Enter, Escape, the buttons and
// closing it close it; a WM_CLOSE posted to *openBox, which is the dialog while it is open,
// closes it as Escape does. quit is called when the user asks the program to quit from the
// box (Ctrl+Q). Returns IDOK or IDCANCEL, as the system's box would.
int RunMessageBoxDialog(HWND owner, const host::MessageBoxRecord& box, HWND* openBox,
                        const std::function<void()>& quit = {});

}  // namespace app::window
