/*
 * Exercises the host's button, popup and static text controls inside one recording panel on a 200
 * by 100 frame. Two results are checked: the command ids that arrive at the panel, and the text
 * operations that a paint leaves in the frame's drawing context. A control gets the panel twice,
 * as commander in its constructor and as parent in Create. The panel must therefore have been
 * created in SetUp before a control's Create, and a button refuses clicks until Create and
 * Show(true) have both run.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host/core/CallLog.h"
#include "host/messaging/Stations.h"
#include "host/ui/Static.h"
#include "host/ui/TabView.h"
#include "host/ui/TextButton.h"
#include "host/ui/TextPopup.h"
#include "host/ui/WorkspaceFrame.h"

namespace {

// The commander of the controls under test: it notes every command and what the popup showed
// at that moment.
class NotingPanel : public TabView {
public:
    explicit NotingPanel(TextPopup* popup = nullptr) : TabView(nullptr), popup(popup) {}

    bool ObeyCommand(const Command& command) override {
        commands.push_back(command.GetID());
        // The selection is read while the command is being handled, so the order shows: a popup
        // that sent before selecting would leave its old id here.
        if (popup) selectionSeen.push_back(popup->GetCurrentSelectionCommandID());
        return true;
    }

    // Borrowed and may be null. It is followed on every command, so none may arrive once the popup
    // is gone.
    TextPopup* popup;
    std::vector<int> commands;
    std::vector<int> selectionSeen;
};

class ControlsTest : public ::testing::Test {
protected:
    // Declared before the panel so that it is destroyed after it.
    WorkspaceFrame frame{200, 100};
    NotingPanel panel;

    void SetUp() override { panel.Create(u"h", u"t", &frame, true); }

    std::vector<UString> TextsDrawn() {
        std::vector<UString> texts;
        // Paints afresh on each call and sees only that paint's operations, so texts from an
        // earlier paint do not linger in the result.
        for (const auto& op : frame.LayoutAndPaint().Ops()) {
            if (const auto* text = std::get_if<host::TextOp>(&op.op)) texts.push_back(text->text);
        }
        return texts;
    }
};

TEST_F(ControlsTest, ButtonSendsItsCommandOnlyWhenClickable) {
    TextButton button(&panel);
    EXPECT_FALSE(button.Click()) << "no UI yet";
    button.Create(&panel, 15002, {10, 10, 90, 30});
    EXPECT_FALSE(button.Click()) << "hidden";
    button.Show(true);
    EXPECT_TRUE(button.Click());
    button.SetEnabled(false);
    EXPECT_FALSE(button.Click());
    button.SetEnabled(true);
    EXPECT_TRUE(button.Click());
    // Two entries for five clicks: the refused ones, before Create, while hidden and while
    // disabled, sent nothing.
    EXPECT_EQ(panel.commands, (std::vector<int>{15002, 15002}));
}

TEST_F(ControlsTest, ButtonDrawsItsTextGreyWhenDisabled) {
    TextButton button(&panel);
    button.Create(&panel, 1, {10, 10, 90, 30});
    button.SetText(u"Clear All");
    button.SetOption(kTextButtonOption_DefaultTextSize);
    button.Show(true);
    const auto colorOfText = [&] {
        for (const auto& op : frame.LayoutAndPaint().Ops()) {
            if (const auto* text = std::get_if<host::TextOp>(&op.op)) {
                EXPECT_EQ(text->text, u"Clear All");
                // The button's left edge is at x = 10, where left-aligned text would start.
                EXPECT_GT(text->origin.x, 10.0f) << "centred inside the button";
                return text->color;
            }
        }
        ADD_FAILURE() << "no text drawn";
        return Color{};
    };
    const Color enabled = colorOfText();
    button.SetEnabled(false);
    EXPECT_NE(colorOfText(), enabled);
}

TEST_F(ControlsTest, PopupSelectsThenSendsAndEmptyPopupReportsZero) {
    TextPopup popup(&panel);
    panel.popup = &popup;
    EXPECT_EQ(popup.GetCurrentSelectionCommandID(), 0);
    popup.Create(&panel, {0, 0, 150, 20}, 0, 0);
    popup.Show(true);
    popup.AddItem(u"Show all", 15003);
    popup.AddItem(u"Warning", 15006);
    popup.AddItem(u"Error", 15005);
    EXPECT_EQ(popup.GetCurrentSelectionCommandID(), 0) << "nothing is current until told";
    EXPECT_EQ(popup.GetCurrentIndex(), -1);
    // Though shown and holding three items, the popup draws no text while its index is -1.
    EXPECT_TRUE(TextsDrawn().empty());

    popup.SetCurrentSelectionByCommandID(15005);
    EXPECT_EQ(popup.GetCurrentSelectionCommandID(), 15005);
    popup.SetCurrentSelectionByCommandID(4242);
    EXPECT_EQ(popup.GetCurrentSelectionCommandID(), 15005) << "an unknown id changes nothing";
    EXPECT_EQ(TextsDrawn(), (std::vector<UString>{u"Error"}));

    EXPECT_TRUE(popup.ChooseItem(1));
    // Indices start at 0, so with three items 3 is one past the end: the choice is refused and no
    // command goes out.
    EXPECT_FALSE(popup.ChooseItem(3));
    // Only ChooseItem sends; setting the selection to 15005 above left no entry.
    EXPECT_EQ(panel.commands, (std::vector<int>{15006}));
    EXPECT_EQ(panel.selectionSeen, (std::vector<int>{15006})) << "selected before the command";

    popup.ClearMenu();
    EXPECT_EQ(popup.GetCurrentSelectionCommandID(), 0);
    EXPECT_TRUE(popup.GetItems().empty());
    EXPECT_TRUE(TextsDrawn().empty());
}

TEST_F(ControlsTest, PopupStationLivesAsLongAsThePopup) {
    auto popup = std::make_unique<TextPopup>(&panel);
    TextPopup other(&panel);
    // Kept as a string because the popup itself is gone when the station is looked up the second
    // time.
    const std::string station = popup->GetStationID().ToString();
    EXPECT_NE(station, other.GetStationID().ToString());
    popup->Create(&panel, {0, 0, 10, 10}, 0, 0);
    EXPECT_TRUE(host::Stations::Instance().StationExists(station));
    popup.reset();  // deleted without Destroy
    EXPECT_FALSE(host::Stations::Instance().StationExists(station));
    // The deleted popup has left the panel's list, and the other one never entered it, having had
    // no Create.
    EXPECT_EQ(panel.GetSubViews().size(), 0u);
}

TEST_F(ControlsTest, StaticDrawsItsTextAsAligned) {
    Static label(&panel);
    label.Create(&panel, {20, 0, 180, 20});
    label.SetString(u"Show Event Type:");
    label.Show(true);
    const auto leftOfText = [&] {
        for (const auto& op : frame.LayoutAndPaint().Ops()) {
            if (const auto* text = std::get_if<host::TextOp>(&op.op)) return text->origin.x;
        }
        ADD_FAILURE() << "no text drawn";
        return 0.0f;
    };
    EXPECT_FLOAT_EQ(leftOfText(), 20.0f);
    label.SetTextAlign(kTextAlign_Right);
    const float right = leftOfText();
    EXPECT_GT(right, 20.0f);
    label.SetTextAlign(kTextAlign_Center);
    EXPECT_GT(leftOfText(), 20.0f);
    // The label spans x = 20 to 180. Ignoring padding, a text 100 wide would start at 20, 80 or 50
    // for left, right and centre; only that order is checked, so font widths may change.
    EXPECT_LT(leftOfText(), right);
    label.Show(false);
    EXPECT_TRUE(TextsDrawn().empty());
}

}  // namespace
