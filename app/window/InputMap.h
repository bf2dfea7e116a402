#pragma once

#include <gdk/gdk.h>

#include <optional>

#include "app/PanelInput.h"

namespace app::window {

// What a key does in the window: a key for the panel, or the window's own quit.
struct KeyAction {
    enum class Kind { Panel, Quit };
    Kind kind = Kind::Panel;
    PanelKey key = PanelKey::Enter;
    friend bool operator==(const KeyAction&, const KeyAction&) = default;
};

// One row of the key table: a key, the modifiers it needs, and what it does.
struct KeyBinding {
    guint keyval;
    GdkModifierType required;
    KeyAction action;
};

constexpr KeyAction Panel(PanelKey key) {
    return {KeyAction::Kind::Panel, key};
}
constexpr auto kNoModifier = static_cast<GdkModifierType>(0);

// The window's keys. Shift+Tab arrives as ISO_Left_Tab; the keypad's keys do what the main
// keys do.
inline constexpr KeyBinding kKeyBindings[] = {
    {GDK_KEY_Up, kNoModifier, Panel(PanelKey::Up)},
    {GDK_KEY_KP_Up, kNoModifier, Panel(PanelKey::Up)},
    {GDK_KEY_Down, kNoModifier, Panel(PanelKey::Down)},
    {GDK_KEY_KP_Down, kNoModifier, Panel(PanelKey::Down)},
    {GDK_KEY_Page_Up, kNoModifier, Panel(PanelKey::PageUp)},
    {GDK_KEY_KP_Page_Up, kNoModifier, Panel(PanelKey::PageUp)},
    {GDK_KEY_Page_Down, kNoModifier, Panel(PanelKey::PageDown)},
    {GDK_KEY_KP_Page_Down, kNoModifier, Panel(PanelKey::PageDown)},
    {GDK_KEY_Home, kNoModifier, Panel(PanelKey::Home)},
    {GDK_KEY_KP_Home, kNoModifier, Panel(PanelKey::Home)},
    {GDK_KEY_End, kNoModifier, Panel(PanelKey::End)},
    {GDK_KEY_KP_End, kNoModifier, Panel(PanelKey::End)},
    {GDK_KEY_Return, kNoModifier, Panel(PanelKey::Enter)},
    {GDK_KEY_KP_Enter, kNoModifier, Panel(PanelKey::Enter)},
    {GDK_KEY_Escape, kNoModifier, Panel(PanelKey::Escape)},
    {GDK_KEY_Tab, kNoModifier, Panel(PanelKey::Tab)},
    {GDK_KEY_ISO_Left_Tab, kNoModifier, Panel(PanelKey::BackTab)},
    {GDK_KEY_space, kNoModifier, Panel(PanelKey::Space)},
    {GDK_KEY_q, GDK_CONTROL_MASK, {KeyAction::Kind::Quit}},
    {GDK_KEY_Q, GDK_CONTROL_MASK, {KeyAction::Kind::Quit}},
};

// The mouse button that clicks, drags and double-clicks; the others do nothing.
inline constexpr guint kClickButton = GDK_BUTTON_PRIMARY;

// The action for a key pressed with state, from the table; none for a key the window ignores.
std::optional<KeyAction> MapKey(guint keyval, GdkModifierType state);
// The modifiers the host's clicks, keys and wheel take.
InputModifiers MapModifiers(GdkModifierType state);

}  // namespace app::window
