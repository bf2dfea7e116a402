#include "app/window/KeyTable.h"

namespace app::window {

std::optional<KeyAction> MapKey(KeyCode key, InputModifiers modifiers) {
    for (const KeyBinding& binding : kKeyBindings) {
        const bool held = (!binding.required.shift || modifiers.shift) &&
                          (!binding.required.control || modifiers.control);
        if (binding.key == key && held) return binding.action;
    }
    return std::nullopt;
}

}  // namespace app::window
