/*
 * Looks up GDK keys in kKeyBindings and reduces GDK state to shift and control. Modifiers beyond
 * the required ones don't stop a match.
 */
#include "app/window/InputMap.h"

namespace app::window {

std::optional<KeyAction> MapKey(guint keyval, GdkModifierType state) {
    for (const KeyBinding& binding : kKeyBindings) {
        if (binding.keyval == keyval && (state & binding.required) == binding.required) {
            return binding.action;
        }
    }
    return std::nullopt;
}

InputModifiers MapModifiers(GdkModifierType state) {
    return {(state & GDK_SHIFT_MASK) != 0, (state & GDK_CONTROL_MASK) != 0};
}

}  // namespace app::window
