/*
 * Turns GDK key events into the host's key presses. KeyPressFromGdk translates the key value, then
 * the modifiers, and asks MapKey for the action; a key that fails either lookup gives none. Keypad
 * keys share the code of their main keys, so the key table needs no rows for them.
 */
#include "app/window/KeyTableGtk.h"

namespace app::window {

std::optional<KeyCode> KeyCodeFromGdk(guint keyval) {
    switch (keyval) {
        case GDK_KEY_Up:
        case GDK_KEY_KP_Up:
            return KeyCode::Up;
        case GDK_KEY_Down:
        case GDK_KEY_KP_Down:
            return KeyCode::Down;
        case GDK_KEY_Page_Up:
        case GDK_KEY_KP_Page_Up:
            return KeyCode::PageUp;
        case GDK_KEY_Page_Down:
        case GDK_KEY_KP_Page_Down:
            return KeyCode::PageDown;
        case GDK_KEY_Home:
        case GDK_KEY_KP_Home:
            return KeyCode::Home;
        case GDK_KEY_End:
        case GDK_KEY_KP_End:
            return KeyCode::End;
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter:
            return KeyCode::Enter;
        case GDK_KEY_Escape:
            return KeyCode::Escape;
        case GDK_KEY_Tab:
        case GDK_KEY_ISO_Left_Tab:
            return KeyCode::Tab;
        case GDK_KEY_space:
            return KeyCode::Space;
        // GDK reports a letter's two cases as different key values, so both are listed and Caps
        // Lock makes no difference.
        case GDK_KEY_q:
        case GDK_KEY_Q:
            return KeyCode::Q;
        default:
            return std::nullopt;
    }
}

// Other state bits, such as locks and mouse buttons, are dropped.
InputModifiers ModifiersFromGdk(GdkModifierType state) {
    return InputModifiers(
        static_cast<unsigned char>(((state & GDK_SHIFT_MASK) ? kModifierShift : 0) |
                                   ((state & GDK_CONTROL_MASK) ? kModifierControl : 0)));
}

std::optional<KeyPress> KeyPressFromGdk(guint keyval, GdkModifierType state) {
    const std::optional<KeyCode> key = KeyCodeFromGdk(keyval);
    if (!key) return std::nullopt;
    InputModifiers modifiers = ModifiersFromGdk(state);
    // The key value itself implies shift, so the bit is set even if state lacks it; without it
    // MapKey would pass the BackTab row and choose Tab.
    if (keyval == GDK_KEY_ISO_Left_Tab)
        modifiers = InputModifiers(modifiers.Bits() | kModifierShift);
    const std::optional<KeyAction> action = MapKey(*key, modifiers);
    if (!action) return std::nullopt;
    return KeyPress{*action, modifiers};
}

}  // namespace app::window
