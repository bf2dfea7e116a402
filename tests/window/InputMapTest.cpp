// The window's key table, without a display.
#include <gtest/gtest.h>

#include "app/window/InputMap.h"

namespace {

using app::PanelKey;
using app::window::KeyAction;
using app::window::MapKey;

// Runs one table of key presses through MapKey, covering keys that reach the panel, the quit
// shortcut and keys that do nothing.
TEST(InputMapTest, KeysMapToThePanelsKeysAndQuit) {
    struct Case {
        guint keyval;
        GdkModifierType state;
        // std::nullopt where the key must map to no action.
        std::optional<KeyAction> action;
    };
    // Wrapped in an optional so that the rows have the type of Case::action.
    const auto panel = [](PanelKey key) { return std::optional(app::window::Panel(key)); };
    const std::optional<KeyAction> quit = KeyAction{KeyAction::Kind::Quit};
    const auto shift = GDK_SHIFT_MASK;
    const auto control = GDK_CONTROL_MASK;
    const auto none = app::window::kNoModifier;
    // The keypad's keys have key values of their own, as does Tab pressed with shift, which
    // arrives as ISO_Left_Tab; hence their separate rows. Control with q is listed in both cases
    // because shift changes the key value to Q.
    const Case cases[] = {
        {GDK_KEY_Up, none, panel(PanelKey::Up)},
        {GDK_KEY_Down, shift, panel(PanelKey::Down)},  // shift goes with the key
        {GDK_KEY_KP_Down, none, panel(PanelKey::Down)},
        {GDK_KEY_Page_Up, none, panel(PanelKey::PageUp)},
        {GDK_KEY_Page_Down, none, panel(PanelKey::PageDown)},
        {GDK_KEY_Home, none, panel(PanelKey::Home)},
        {GDK_KEY_End, shift, panel(PanelKey::End)},
        {GDK_KEY_Return, none, panel(PanelKey::Enter)},
        {GDK_KEY_KP_Enter, none, panel(PanelKey::Enter)},
        {GDK_KEY_Escape, none, panel(PanelKey::Escape)},
        {GDK_KEY_Tab, none, panel(PanelKey::Tab)},
        {GDK_KEY_ISO_Left_Tab, shift, panel(PanelKey::BackTab)},
        {GDK_KEY_space, none, panel(PanelKey::Space)},
        {GDK_KEY_q, control, quit},
        {GDK_KEY_Q, static_cast<GdkModifierType>(control | shift), quit},
        {GDK_KEY_q, none, std::nullopt},  // a plain q is no quit
        {GDK_KEY_a, control, std::nullopt},
        {GDK_KEY_F1, none, std::nullopt},
    };
    for (const Case& c : cases) {
        // The key's name is printed on failure, since the loop would not otherwise show which row
        // failed.
        EXPECT_EQ(MapKey(c.keyval, c.state), c.action) << gdk_keyval_name(c.keyval);
    }
}

TEST(InputMapTest, ModifiersAreShiftAndControlOnly) {
    // Alt is mixed in to show that it does not disturb the other two; below, on its own, it must
    // set neither.
    const auto both = app::window::MapModifiers(
        static_cast<GdkModifierType>(GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_ALT_MASK));
    EXPECT_TRUE(both.shift && both.control);
    const auto alt = app::window::MapModifiers(GDK_ALT_MASK);
    EXPECT_FALSE(alt.shift || alt.control);
}

}  // namespace
