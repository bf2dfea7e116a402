#pragma once

#include <optional>

#include "app/session/InputAdapter.h"

namespace app::window {

// The host's key codes: the keys a window of the host answers, whichever toolkit reports them.
// Each front end turns its toolkit's codes into these; the keypad's keys arrive as the main keys.
enum class KeyCode { Up, Down, PageUp, PageDown, Home, End, Enter, Escape, Tab, Space, Q };

// What a key does in the window: a key for the panel, or the window's own quit.
struct KeyAction {
    enum class Kind { Panel, Quit };
    Kind kind = Kind::Panel;
    PanelKey key = PanelKey::Enter;
    friend bool operator==(const KeyAction&, const KeyAction&) = default;
};

// A key as a window hands it on: what it does, and the modifiers it came with.
struct KeyPress {
    KeyAction action;
    InputModifiers modifiers;
};

// One row of the key table: a key, the modifiers it needs, and what it does.
struct KeyBinding {
    KeyCode key;
    InputModifiers required;
    KeyAction action;
};

constexpr KeyAction Panel(PanelKey key) {
    return {KeyAction::Kind::Panel, key};
}
inline constexpr InputModifiers kNoModifier{};
inline constexpr InputModifiers kShift{kModifierShift};
inline constexpr InputModifiers kControl{kModifierControl};

// The window's keys, every front end's. The first row that matches wins, so Shift+Tab comes
// before Tab.
inline constexpr KeyBinding kKeyBindings[] = {
    {KeyCode::Up, kNoModifier, Panel(PanelKey::Up)},
    {KeyCode::Down, kNoModifier, Panel(PanelKey::Down)},
    {KeyCode::PageUp, kNoModifier, Panel(PanelKey::PageUp)},
    {KeyCode::PageDown, kNoModifier, Panel(PanelKey::PageDown)},
    {KeyCode::Home, kNoModifier, Panel(PanelKey::Home)},
    {KeyCode::End, kNoModifier, Panel(PanelKey::End)},
    {KeyCode::Enter, kNoModifier, Panel(PanelKey::Enter)},
    {KeyCode::Escape, kNoModifier, Panel(PanelKey::Escape)},
    {KeyCode::Tab, kShift, Panel(PanelKey::BackTab)},
    {KeyCode::Tab, kNoModifier, Panel(PanelKey::Tab)},
    {KeyCode::Space, kNoModifier, Panel(PanelKey::Space)},
    {KeyCode::Q, kControl, {KeyAction::Kind::Quit}},
};

// The action for a key pressed with modifiers, from the table; none for a key the window
// ignores.
std::optional<KeyAction> MapKey(KeyCode key, InputModifiers modifiers);

}  // namespace app::window
