// The frame's input: which view a press, a key or the wheel reaches, the focus and the grabs,
// on a panel of plain host controls and a list of rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/toolkit/TreeProbe.h"
#include "host/toolkit/UI_MultiColumnTree.h"
#include "host/ui/MessageBox.h"
#include "host/ui/TabView.h"
#include "host/ui/TextButton.h"
#include "host/ui/TextPopup.h"
#include "host/ui/WorkspaceFrame.h"

namespace {

using host::InputKey;
using host::KeyEvent;
using host::PointerEvent;
using host::WheelEvent;

const Flags<unsigned char> kPlain{};
const Flags<unsigned char> kShift{kModifierShift};
constexpr float kRowHeight = 18;
constexpr int kListTop = 40;

class NotingPanel : public TabView {
public:
    NotingPanel() : TabView(nullptr) {}
    bool ObeyCommand(const Command& command) override {
        commands.push_back(command.GetID());
        return true;
    }
    std::vector<int> commands;
};

// A panel with a list of 30 rows under a row of controls: Clear (enabled), Details (disabled)
// and a popup of two items.
class FrameInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        panel.Create(u"h", u"t", &frame, true);
        list.Create(&panel, {0, kListTop, 300, 200});
        list.Show(true);
        tree.reset(new UI_MultiColumnTree(2, kRowHeight));
        tree->Init(0);
        list.GetNode()->ChildPushBack(tree);
        tree->UI_SetLocalRectF({0, kListTop, 300, 200});
        tree->UI_Show(true);
        for (int i = 0; i < 30; ++i) tree->CreateAndAppendRow(nullptr, i != 29, true);
        clear.Create(&panel, 15001, {10, 10, 90, 30});
        clear.Show(true);
        details.Create(&panel, 15002, {100, 10, 180, 30});
        details.SetEnabled(false);
        details.Show(true);
        popup.Create(&panel, {190, 10, 290, 30}, 0, 0);
        popup.AddItem(u"All", 15003);
        popup.AddItem(u"Errors", 15005);
        popup.SetCurrentSelectionByCommandID(15003);
        popup.Show(true);
        frame.LayoutAndPaint();
    }
    void TearDown() override { host::SetMessageBoxPresenter(nullptr); }

    static PointT<float> Row(int inView) {
        return {50, kListTop + kRowHeight * static_cast<float>(inView) + 2};
    }
    bool Press(PointT<float> at, Flags<unsigned char> modifiers = kPlain) {
        return frame.Dispatch(PointerEvent::Press(at, modifiers));
    }
    bool Key(InputKey key, Flags<unsigned char> modifiers = kPlain) {
        return frame.Dispatch(KeyEvent{key, modifiers});
    }
    std::string Focused() const {
        const ViewBase* view = frame.GetFocusedView();
        if (view == &list) return "list";
        if (view == &clear) return "clear";
        if (view == &details) return "details";
        if (view == &popup) return "popup";
        return view ? "other" : "none";
    }
    std::string Selected() const {
        std::string text;
        for (const auto i : host::TreeProbe::SelectedIndices(*tree))
            text += (text.empty() ? "" : " ") + std::to_string(i);
        return text;
    }

    WorkspaceFrame frame{300, 200};
    NotingPanel panel;
    SubView list{&panel};
    boost::intrusive_ptr<UI_MultiColumnTree> tree;
    TextButton clear{&panel};
    TextButton details{&panel};
    TextPopup popup{&panel};
};

TEST_F(FrameInputTest, APressReachesTheViewUnderItWhichTakesTheFocusAndHoldsThePointer) {
    EXPECT_TRUE(Press(Row(2)));
    EXPECT_EQ(Selected(), "2");
    EXPECT_EQ(Focused(), "list");
    EXPECT_FALSE(Press({295, 35})) << "no view takes presses there";

    // The held button follows the pointer, even outside it, and clicks on a release over it.
    EXPECT_TRUE(Press({50, 20}));
    EXPECT_EQ(Focused(), "clear");
    EXPECT_TRUE(clear.IsPressed());
    EXPECT_TRUE(frame.Dispatch(PointerEvent::Motion(Row(3))));
    EXPECT_FALSE(clear.IsPressed());
    EXPECT_EQ(Selected(), "2") << "the list never saw the motion";
    frame.Dispatch(PointerEvent::Motion({60, 20}));
    EXPECT_TRUE(frame.Dispatch(PointerEvent::Release({60, 20})));
    EXPECT_FALSE(clear.IsPressed());
    EXPECT_EQ(panel.commands, std::vector<int>{15001});
    EXPECT_FALSE(frame.Dispatch(PointerEvent::Release({60, 20}))) << "the grab ended";

    // Released away from it, the button does nothing; a disabled one takes neither focus nor
    // the pointer.
    Press({50, 20});
    frame.Dispatch(PointerEvent::Release({50, 120}));
    EXPECT_EQ(panel.commands.size(), 1u);
    Press({120, 20});
    EXPECT_EQ(Focused(), "clear");
    EXPECT_FALSE(frame.Dispatch(PointerEvent::Motion({120, 20})));
    frame.Dispatch(PointerEvent::Release({120, 20}));
    EXPECT_EQ(panel.commands.size(), 1u);
}

TEST_F(FrameInputTest, TabMovesTheFocusAmongShownViewsThatTakeItAndKeysGoToTheFocused) {
    frame.SetFocusedView(&list);
    std::string ring;
    for (int k = 0; k < 3; ++k) {
        Key(InputKey::Tab);
        ring += Focused() + " ";
    }
    EXPECT_EQ(ring, "clear popup list ");
    Key(InputKey::BackTab);
    EXPECT_EQ(Focused(), "popup");
    Key(InputKey::Tab, kShift);
    EXPECT_EQ(Focused(), "clear");
    clear.Show(false);
    EXPECT_EQ(Focused(), "none") << "a hidden view has no focus";
    frame.SetFocusedView(&list);
    Key(InputKey::Tab);
    EXPECT_EQ(Focused(), "popup") << "a hidden button is passed over";
    clear.Show(true);

    // The focused popup opens on Down; its open list takes the keys, Escape closing it first.
    Key(InputKey::Down);
    ASSERT_TRUE(popup.IsMenuOpen());
    frame.SetFocusedView(&list);
    tree->SelectRow(4);
    Key(InputKey::Escape);
    EXPECT_FALSE(popup.IsMenuOpen());
    EXPECT_EQ(Selected(), "4");
    // Then Escape clears the list's selection; Down moves its current row.
    EXPECT_TRUE(Key(InputKey::Escape));
    EXPECT_EQ(Selected(), "");
    Key(InputKey::Down);
    EXPECT_EQ(Selected(), "5");
    frame.SetFocusedView(&clear);
    EXPECT_TRUE(Key(InputKey::Space));
    EXPECT_FALSE(Key(InputKey::Up)) << "a button takes Space and Enter only";
    EXPECT_EQ(panel.commands, std::vector<int>{15001});
}

TEST_F(FrameInputTest, AnOpenListTakesThePressesAndABoxOnScreenTakesEverything) {
    Press({240, 20});
    ASSERT_TRUE(popup.IsMenuOpen());
    EXPECT_FALSE(frame.Dispatch(WheelEvent::Steps(0, 1, kPlain)));
    EXPECT_EQ(host::TreeProbe::TopRow(*tree), 0u);
    // A press outside the open list only closes it.
    Press(Row(3));
    EXPECT_FALSE(popup.IsMenuOpen());
    EXPECT_EQ(Selected(), "");
    // A press on an item chooses it.
    Press({240, 20});
    const RectF menu = popup.MenuRect(frame.GetClientRect());
    Press({menu.left + 5, menu.top + 1 + TextPopup::kMenuItemHeight * 1.5f});
    EXPECT_FALSE(popup.IsMenuOpen());
    EXPECT_EQ(popup.GetCurrentSelectionCommandID(), 15005);

    // While a box is shown the panel takes no input; a release over the button clicked it.
    static WorkspaceFrame* shownOver = nullptr;
    static std::vector<bool> taken;
    shownOver = &frame;
    taken.clear();
    host::SetMessageBoxPresenter([](const host::MessageBoxRecord&, int result) {
        taken.push_back(shownOver->Dispatch(PointerEvent::Press(Row(1), kPlain)));
        taken.push_back(shownOver->Dispatch(KeyEvent{InputKey::Down, kPlain}));
        taken.push_back(shownOver->Dispatch(WheelEvent::Steps(0, 1, kPlain)));
        return result;
    });
    MessageBoxW(u"text", u"caption", kMessageBox_OK, 1);
    EXPECT_EQ(taken, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(Selected(), "");
    EXPECT_TRUE(frame.Dispatch(WheelEvent::Steps(0, 1, kPlain)));
    EXPECT_EQ(host::TreeProbe::TopRow(*tree), 3u);
}

TEST_F(FrameInputTest, TheListsAutomationAndCommandClicksNeedNoPlace) {
    frame.SetFocusedView(&clear);
    // A row out of view is selected where it is: no scrolling, no focus.
    tree->SelectRow(25);
    EXPECT_EQ(Selected(), "25");
    EXPECT_EQ(host::TreeProbe::TopRow(*tree), 0u);
    EXPECT_EQ(Focused(), "clear");
    EXPECT_TRUE(frame.Dispatch(WheelEvent::ByRows(4)));
    EXPECT_EQ(host::TreeProbe::TopRow(*tree), 4u);

    using Click = ViewBase::CommandClick;
    EXPECT_EQ(frame.ClickCommand(15001), Click::Done);
    EXPECT_EQ(frame.ClickCommand(15002), Click::Disabled);
    EXPECT_EQ(frame.ClickCommand(15005), Click::Done);
    EXPECT_EQ(popup.GetCurrentSelectionCommandID(), 15005);
    EXPECT_EQ(frame.ClickCommand(15999), Click::NotCarried);
    clear.Show(false);
    EXPECT_EQ(frame.ClickCommand(15001), Click::NotCarried);
    EXPECT_EQ(panel.commands, (std::vector<int>{15001, 15005}));
}

}  // namespace
