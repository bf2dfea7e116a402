// Windows' virtual keys and mouse key flags as the host's key codes and modifiers.
#include <gtest/gtest.h>
#include <windows.h>

#include "app/window/KeyTableWin.h"

namespace {

using app::window::KeyCode;

TEST(KeyTableWinTest, VirtualKeysBecomeHostKeyCodes) {
    struct Case {
        unsigned virtualKey;
        std::optional<KeyCode> key;
    };
    const Case cases[] = {
        {VK_UP, KeyCode::Up},        {VK_DOWN, KeyCode::Down},
        {VK_PRIOR, KeyCode::PageUp}, {VK_NEXT, KeyCode::PageDown},
        {VK_HOME, KeyCode::Home},    {VK_END, KeyCode::End},
        {VK_RETURN, KeyCode::Enter}, {VK_ESCAPE, KeyCode::Escape},
        {VK_TAB, KeyCode::Tab},      {VK_SPACE, KeyCode::Space},
        {'Q', KeyCode::Q},           {'A', std::nullopt},
        {VK_F1, std::nullopt},       {VK_NUMPAD8, std::nullopt},
        {VK_SHIFT, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::window::KeyCodeFromVirtualKey(c.virtualKey), c.key)
            << "virtual key " << c.virtualKey;
    }
}

TEST(KeyTableWinTest, MouseKeyFlagsGiveShiftAndControlOnly) {
    const auto both = app::window::ModifiersFromMouseKeys(MK_SHIFT | MK_CONTROL | MK_LBUTTON);
    EXPECT_TRUE(both.Bits() == (kModifierShift | kModifierControl));
    const auto button = app::window::ModifiersFromMouseKeys(MK_LBUTTON | MK_RBUTTON);
    EXPECT_EQ(button.Bits(), 0);
}

// A fine wheel's parts of a notch add up to whole ones, either way, and what is left waits.
TEST(KeyTableWinTest, WheelPartsAddUpToWholeNotches) {
    int part = 0;
    EXPECT_EQ(app::window::WheelNotches(part, WHEEL_DELTA / 2), 0);
    EXPECT_EQ(app::window::WheelNotches(part, WHEEL_DELTA / 2), 1);
    EXPECT_EQ(part, 0);
    EXPECT_EQ(app::window::WheelNotches(part, 3 * WHEEL_DELTA + 10), 3);
    EXPECT_EQ(app::window::WheelNotches(part, -WHEEL_DELTA - 20), -1);
    EXPECT_EQ(part, -10);
}

// The key table's action for a virtual key and the modifiers held, as the window hands it on.
TEST(KeyTableWinTest, KeysPressedBecomeTheirActions) {
    using app::window::KeyAction;
    const auto backTab = app::window::KeyPressFromVirtualKey(VK_TAB, app::window::kShift);
    ASSERT_TRUE(backTab);
    EXPECT_EQ(backTab->action, app::window::Panel(app::PanelKey::BackTab));
    EXPECT_TRUE(backTab->modifiers.Has(kModifierShift));
    const auto quit = app::window::KeyPressFromVirtualKey('Q', app::window::kControl);
    ASSERT_TRUE(quit);
    EXPECT_EQ(quit->action.kind, KeyAction::Kind::Quit);
    EXPECT_FALSE(app::window::KeyPressFromVirtualKey('Q', {}));
    EXPECT_FALSE(app::window::KeyPressFromVirtualKey('A', {}));
}

}  // namespace
