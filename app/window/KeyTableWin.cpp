/*
 * Turns Windows keyboard and mouse input into the host's keys, modifiers and wheel notches. Key
 * presses go through the shared key table with the modifiers the caller passes in; held keys are
 * first put in the form of mouse flags, so both sources share one conversion.
 */
#include "app/window/KeyTableWin.h"

#include <windows.h>

namespace app::window {

std::optional<KeyCode> KeyCodeFromVirtualKey(unsigned virtualKey) {
    switch (virtualKey) {
        case VK_UP:
            return KeyCode::Up;
        case VK_DOWN:
            return KeyCode::Down;
        case VK_PRIOR:
            return KeyCode::PageUp;
        case VK_NEXT:
            return KeyCode::PageDown;
        case VK_HOME:
            return KeyCode::Home;
        case VK_END:
            return KeyCode::End;
        case VK_RETURN:
            return KeyCode::Enter;
        case VK_ESCAPE:
            return KeyCode::Escape;
        case VK_TAB:
            return KeyCode::Tab;
        case VK_SPACE:
            return KeyCode::Space;
        // A letter's virtual key is its capital's code, with or without shift.
        case 'Q':
            return KeyCode::Q;
        default:
            return std::nullopt;
    }
}

InputModifiers ModifiersFromMouseKeys(unsigned keyFlags) {
    return InputModifiers(
        static_cast<unsigned char>(((keyFlags & MK_SHIFT) ? kModifierShift : 0) |
                                   ((keyFlags & MK_CONTROL) ? kModifierControl : 0)));
}

InputModifiers ModifiersHeld() {
    // GetKeyState is negative while the key is down.
    return ModifiersFromMouseKeys((GetKeyState(VK_SHIFT) < 0 ? MK_SHIFT : 0u) |
                                  (GetKeyState(VK_CONTROL) < 0 ? MK_CONTROL : 0u));
}

int WheelNotches(int& part, int delta) {
    part += delta;
    // Division truncates toward zero, so both directions behave alike: with a WHEEL_DELTA of 120,
    // a sum of 150 gives 1 and keeps 30, and -150 gives -1 and keeps -30.
    const int notches = part / WHEEL_DELTA;
    part -= notches * WHEEL_DELTA;
    return notches;
}

std::optional<KeyPress> KeyPressFromVirtualKey(unsigned virtualKey, InputModifiers modifiers) {
    const std::optional<KeyCode> key = KeyCodeFromVirtualKey(virtualKey);
    if (!key) return std::nullopt;
    const std::optional<KeyAction> action = MapKey(*key, modifiers);
    if (!action) return std::nullopt;
    return KeyPress{*action, modifiers};
}

}  // namespace app::window
