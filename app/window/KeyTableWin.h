#pragma once

#include <optional>

#include "app/window/KeyTable.h"

namespace app::window {

// The host's key code for a Windows virtual key; none for a key the window ignores. The keypad's
// Enter and, without Num Lock, its arrows and page keys arrive as the main keys' virtual keys.
std::optional<KeyCode> KeyCodeFromVirtualKey(unsigned virtualKey);
// The modifiers of a mouse message's key flags (MK_SHIFT, MK_CONTROL).
InputModifiers ModifiersFromMouseKeys(unsigned keyFlags);
// The modifiers held on the keyboard now, as the message being handled found them.
InputModifiers ModifiersHeld();
// The whole wheel notches a wheel message brings: a fine wheel sends parts of a notch, which
// part keeps (its sign included) until they make a whole one.
int WheelNotches(int& part, int delta);
// A key pressed in the window with the modifiers held, through the key table; none for a key
// the window ignores.
std::optional<KeyPress> KeyPressFromVirtualKey(unsigned virtualKey, InputModifiers modifiers);

}  // namespace app::window
