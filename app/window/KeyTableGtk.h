#pragma once

#include <gdk/gdk.h>

#include <optional>

#include "app/window/KeyTable.h"

namespace app::window {

// The mouse button that clicks, drags and double-clicks; the others do nothing.
inline constexpr guint kClickButton = GDK_BUTTON_PRIMARY;

// The host's key code for a GDK key value; none for a key the window ignores. Shift+Tab
// arrives as ISO_Left_Tab, which is Tab with its shift.
std::optional<KeyCode> KeyCodeFromGdk(guint keyval);
// The modifiers the host's clicks, keys and wheel take.
InputModifiers ModifiersFromGdk(GdkModifierType state);
// A key pressed in the window, through the key table; none for a key the window ignores.
std::optional<KeyPress> KeyPressFromGdk(guint keyval, GdkModifierType state);

}  // namespace app::window
