// GDK's key values and modifier masks as the host's key codes and modifiers.
#include <gtest/gtest.h>

#include "app/window/KeyTableGtk.h"

namespace {

using app::window::KeyCode;

// Several GDK values fold onto one host code: keypad keys onto the plain ones, q and Q onto Q,
// ISO_Left_Tab onto Tab. The code alone therefore no longer tells Tab from Shift+Tab; the
// modifiers must carry that. A key without a host code gives nullopt, not a default.
TEST(KeyTableGtkTest, KeyValuesBecomeHostKeyCodes) {
    struct Case {
        guint keyval;
        std::optional<KeyCode> key;
    };
    const Case cases[] = {
        {GDK_KEY_Up, KeyCode::Up},
        {GDK_KEY_KP_Up, KeyCode::Up},
        {GDK_KEY_KP_Down, KeyCode::Down},
        {GDK_KEY_Page_Up, KeyCode::PageUp},
        {GDK_KEY_KP_Page_Down, KeyCode::PageDown},
        {GDK_KEY_KP_Home, KeyCode::Home},
        {GDK_KEY_End, KeyCode::End},
        {GDK_KEY_Return, KeyCode::Enter},
        {GDK_KEY_KP_Enter, KeyCode::Enter},
        {GDK_KEY_Escape, KeyCode::Escape},
        {GDK_KEY_Tab, KeyCode::Tab},
        {GDK_KEY_ISO_Left_Tab, KeyCode::Tab},
        {GDK_KEY_space, KeyCode::Space},
        {GDK_KEY_q, KeyCode::Q},
        {GDK_KEY_Q, KeyCode::Q},
        {GDK_KEY_a, std::nullopt},
        {GDK_KEY_F1, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::window::KeyCodeFromGdk(c.keyval), c.key) << gdk_keyval_name(c.keyval);
    }
}

TEST(KeyTableGtkTest, ModifiersAreShiftAndControlOnly) {
    // Alt is in the mask on purpose: Bits() is compared whole, so a third modifier let through
    // would fail here.
    const auto both = app::window::ModifiersFromGdk(
        static_cast<GdkModifierType>(GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_ALT_MASK));
    EXPECT_TRUE(both.Bits() == (kModifierShift | kModifierControl));
    const auto alt = app::window::ModifiersFromGdk(GDK_ALT_MASK);
    EXPECT_EQ(alt.Bits(), 0);
}

// The key table's action for a key value and its state, as the window hands it on: Shift+Tab
// arrives as ISO_Left_Tab, with or without its shift.
TEST(KeyTableGtkTest, KeysPressedBecomeTheirActions) {
    constexpr auto kNone = static_cast<GdkModifierType>(0);
    using app::window::KeyAction;
    for (const GdkModifierType state : {kNone, GDK_SHIFT_MASK}) {
        const auto backTab = app::window::KeyPressFromGdk(GDK_KEY_ISO_Left_Tab, state);
        // ASSERT, not EXPECT: the lines below dereference the optional, which must not be empty.
        ASSERT_TRUE(backTab);
        EXPECT_EQ(backTab->action, app::window::Panel(app::PanelKey::BackTab));
        // This holds for kNone too: the key value alone implies the shift, and without it the key
        // table would answer Tab instead of BackTab.
        EXPECT_TRUE(backTab->modifiers.Has(kModifierShift));
    }
    const auto quit = app::window::KeyPressFromGdk(GDK_KEY_q, GDK_CONTROL_MASK);
    ASSERT_TRUE(quit);
    EXPECT_EQ(quit->action.kind, KeyAction::Kind::Quit);
    // The two refusals differ: q has a host code but no action without control, while a has no
    // host code at all.
    EXPECT_FALSE(app::window::KeyPressFromGdk(GDK_KEY_q, kNone));
    EXPECT_FALSE(app::window::KeyPressFromGdk(GDK_KEY_a, kNone));
}

}  // namespace
