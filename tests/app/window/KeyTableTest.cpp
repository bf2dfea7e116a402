// The window's key table, the same for every front end, without a display.
#include <gtest/gtest.h>

#include "app/window/KeyTable.h"

namespace {

using app::InputModifiers;
using app::PanelKey;
using app::window::KeyAction;
using app::window::KeyCode;
using app::window::MapKey;

TEST(KeyTableTest, KeysMapToThePanelsKeysAndQuit) {
    struct Case {
        KeyCode key;
        InputModifiers modifiers;
        std::optional<KeyAction> action;
    };
    // Wraps the action in an optional, so that rows with an action and rows expecting nullopt
    // share one type.
    const auto panel = [](PanelKey key) { return std::optional(app::window::Panel(key)); };
    const std::optional<KeyAction> quit = KeyAction{KeyAction::Kind::Quit};
    const InputModifiers none, shift{kModifierShift}, control{kModifierControl};
    // With both held, the key decides which modifier counts: Tab looks at shift and gives BackTab,
    // Q looks at control and quits. Control alone leaves Tab as it is, and shift alone leaves Q
    // without an action.
    const InputModifiers both{kModifierShift | kModifierControl};
    const Case cases[] = {
        {KeyCode::Up, none, panel(PanelKey::Up)},
        {KeyCode::Down, shift, panel(PanelKey::Down)},  // shift goes with the key
        {KeyCode::PageUp, none, panel(PanelKey::PageUp)},
        {KeyCode::PageDown, control, panel(PanelKey::PageDown)},
        {KeyCode::Home, none, panel(PanelKey::Home)},
        {KeyCode::End, shift, panel(PanelKey::End)},
        {KeyCode::Enter, none, panel(PanelKey::Enter)},
        {KeyCode::Escape, none, panel(PanelKey::Escape)},
        {KeyCode::Tab, none, panel(PanelKey::Tab)},
        {KeyCode::Tab, shift, panel(PanelKey::BackTab)},
        {KeyCode::Tab, both, panel(PanelKey::BackTab)},
        {KeyCode::Tab, control, panel(PanelKey::Tab)},
        {KeyCode::Space, none, panel(PanelKey::Space)},
        {KeyCode::Q, control, quit},
        {KeyCode::Q, both, quit},
        {KeyCode::Q, none, std::nullopt},  // a plain q is no quit
        {KeyCode::Q, shift, std::nullopt},
    };
    for (const Case& c : cases) {
        // Optionals are compared, so a nullopt row passes only when MapKey gives no action at all.
        // A failure does not stop the loop, and the message prints key and modifiers as numbers to
        // tell which row it was.
        EXPECT_EQ(MapKey(c.key, c.modifiers), c.action)
            << "key " << static_cast<int>(c.key) << " modifiers " << int{c.modifiers.Bits()};
    }
}

}  // namespace
