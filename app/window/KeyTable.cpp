/*
 * Finds the first kKeyBindings row for a key whose required modifiers are all held; extra ones are
 * ignored, so Shift+Up still matches Up.
 */
#include "app/window/KeyTable.h"

namespace app::window {

std::optional<KeyAction> MapKey(KeyCode key, InputModifiers modifiers) {
    for (const KeyBinding& binding : kKeyBindings) {
        const unsigned char required = binding.required.Bits();
        const bool held = (modifiers.Bits() & required) == required;
        if (binding.key == key && held) return binding.action;
    }
    return std::nullopt;
}

}  // namespace app::window
