// A person's mouse and keyboard on the loaded module's panel, through the host's input layer,
// without a display: points come from the dump's rectangles, as a script would take them.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/cli/PanelCommands.h"
#include "app/output/StateDumper.h"
#include "app/session/HostSession.h"
#include "app/session/InputAdapter.h"
#include "host/core/Environment.h"
#include "host/draw/Renderer.h"
#include "host/events/EventBuffer.h"
#include "host/registry/ModuleLibrary.h"
#include "host/toolkit/TreeProbe.h"
#include "host/ui/MessageBox.h"
#include "host/ui/TextButton.h"
#include "host/ui/TextPopup.h"
#include "host/ui/WorkspaceFrame.h"

namespace {

using app::InputModifiers;
using app::PanelKey;
using Json = nlohmann::ordered_json;

constexpr InputModifiers kPlain{};
constexpr InputModifiers kShift{kModifierShift};
constexpr InputModifiers kControl{kModifierControl};

// Events of types 1, 2, 3, 1, 2, 3, ...; every other one has details.
std::vector<SDKErrors::Event> Events(int count) {
    std::vector<SDKErrors::Event> events;
    for (int i = 0; i < count; ++i) {
        SDKErrors::Event event;
        event.type = 1 + i % 3;
        event.time = boost::posix_time::time_from_string("2024-12-31 10:00:00") +
                     boost::posix_time::seconds(i);
        event.text = host::FromUTF8("event " + std::to_string(i));
        if (i % 2 == 0) event.details = host::FromUTF8("details of " + std::to_string(i));
        events.push_back(std::move(event));
    }
    return events;
}

PointT<float> Centre(const Json& rect) {
    return {(rect[0].get<float>() + rect[2].get<float>()) / 2,
            (rect[1].get<float>() + rect[3].get<float>()) / 2};
}

class InputAdapterTest : public ::testing::Test {
protected:
    void TearDown() override {
        input.reset();
        session.reset();
        host::ClearMessageBoxes();
        host::SetApplicationType(0);
    }

    void Open(int count, int edition = 0, int width = 640, int height = 240) {
        // The session's own host, of the edition asked for before the module is loaded.
        auto ownHost = std::make_unique<host::Host>();
        host::SetApplicationType(edition);
        session.emplace(std::move(ownHost), host::ModuleLibrary::DefaultPath(), width, height);
        host::EventBuffer::Instance().ReportAll(Events(count));
        session->OpenPanel();
        input.emplace(*session);
    }

    Json Dump() const { return app::StateDumper::Dump(*session); }

    PointT<float> Row(std::size_t index) const {
        const Json rows = Dump()["list"]["rows"];
        EXPECT_TRUE(rows.at(index).contains("rect")) << "row " << index << " is out of view";
        return Centre(rows.at(index)["rect"]);
    }

    PointT<float> Control(int command) const {
        const Json dump = Dump();
        for (const Json& control : dump["controls"]) {
            if (control.value("command", 0) == command) return Centre(control["rect"]);
        }
        ADD_FAILURE() << "no control with command " << command;
        return {};
    }

    void Click(PointT<float> point, InputModifiers modifiers = kPlain) {
        input->Press(point, modifiers, 1);
        input->Release(point);
    }

    // "1 2 3": the rows the tree shows selected.
    std::string Selected() const {
        std::string text;
        std::size_t index = 0;
        const Json rows = Dump()["list"]["rows"];
        for (const Json& row : rows) {
            if (row["selected"].get<bool>())
                text += (text.empty() ? "" : " ") + std::to_string(index);
            ++index;
        }
        return text;
    }

    // The panel's controls, found as the host program's dump finds them.
    TextButton* FindButton(int command) const {
        for (ViewBase* view : session->Views()) {
            auto* button = dynamic_cast<TextButton*>(view);
            if (button && button->GetCommandID() == command) return button;
        }
        return nullptr;
    }
    TextPopup* FindPopup() const {
        for (ViewBase* view : session->Views()) {
            if (auto* popup = dynamic_cast<TextPopup*>(view)) return popup;
        }
        return nullptr;
    }

    std::string Focused() const {
        const ViewBase* view = session->Frame().GetFocusedView();
        if (!view) return "none";
        if (view == session->ListView()) return "list";
        if (const auto* button = dynamic_cast<const TextButton*>(view)) {
            return "button " + std::to_string(button->GetCommandID());
        }
        if (dynamic_cast<const TextPopup*>(view)) return "popup";
        return "other";
    }

    std::optional<app::HostSession> session;
    std::optional<app::InputAdapter> input;
};

TEST_F(InputAdapterTest, ClicksSelectExtendToggleAndDoubleClickShowsDetails) {
    Open(6);
    Click(Row(1));
    EXPECT_EQ(Selected(), "1");
    Click(Row(3), kShift);
    EXPECT_EQ(Selected(), "1 2 3");
    Click(Row(2), kControl);
    EXPECT_EQ(Selected(), "1 3");
    // Below the last row, a click clears the selection.
    const Json list = Dump()["list"]["rect"];
    Click({Centre(list).x, list[3].get<float>() - 3});
    EXPECT_EQ(Selected(), "");

    const PointT<float> row = Row(4);
    input->Press(row, kPlain, 1);
    input->Release(row);
    input->Press(row, kPlain, 2);
    input->Release(row);
    EXPECT_EQ(Selected(), "4");
    const auto boxes = host::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(host::ToUTF8(boxes[0].text).find("details of 4"), std::string::npos);
}

TEST_F(InputAdapterTest, ButtonsClickOnReleaseOverThemAndIgnoreWhileDisabled) {
    Open(4);
    const PointT<float> details = Control(app::kEventsDetailsCommand);
    TextButton* detailsButton = FindButton(app::kEventsDetailsCommand);
    ASSERT_FALSE(detailsButton->IsEnabled());
    input->Press(details, kPlain, 1);
    EXPECT_FALSE(detailsButton->IsPressed());
    input->Release(details);
    EXPECT_TRUE(host::MessageBoxes().empty());
    EXPECT_EQ(Focused(), "list");

    // Held, the button looks pressed while the pointer stays over it; released away, nothing.
    const PointT<float> clear = Control(app::kEventsClearAllCommand);
    TextButton* clearButton = FindButton(app::kEventsClearAllCommand);
    input->Press(clear, kPlain, 1);
    EXPECT_TRUE(clearButton->IsPressed());
    input->Motion({clear.x, clear.y + 200});
    EXPECT_FALSE(clearButton->IsPressed());
    input->Release({clear.x, clear.y + 200});
    EXPECT_EQ(Dump()["list"]["rows"].size(), 4u);
    input->Press(clear, kPlain, 1);
    input->Motion({clear.x + 1, clear.y});
    EXPECT_TRUE(clearButton->IsPressed());
    input->Release({clear.x + 1, clear.y});
    EXPECT_FALSE(clearButton->IsPressed());
    session->Settle();
    EXPECT_EQ(Dump()["list"]["rows"].size(), 0u);
    EXPECT_EQ(Focused(), "button " + std::to_string(app::kEventsClearAllCommand));
}

TEST_F(InputAdapterTest, TabCyclesTheFocusAndKeysActOnTheFocusedControl) {
    Open(12, 13, 640, 160);
    EXPECT_EQ(Focused(), "list");
    // Details is disabled without a selection and takes no focus.
    std::string ring;
    for (int k = 0; k < 3; ++k) {
        input->Key(PanelKey::Tab, kPlain);
        ring += Focused() + "; ";
    }
    EXPECT_EQ(ring, "button 15001; popup; list; ");
    input->Key(PanelKey::BackTab, kPlain);
    EXPECT_EQ(Focused(), "popup");
    input->Key(PanelKey::Tab, kPlain);

    // The list: moves keep the selected row in view; Enter on it shows its details.
    input->Key(PanelKey::Down, kPlain);
    input->Key(PanelKey::Down, kShift);
    EXPECT_EQ(Selected(), "0 1");
    input->Key(PanelKey::End, kPlain);
    EXPECT_EQ(Selected(), "11");
    const Json rows = Dump()["list"]["rows"];
    EXPECT_TRUE(rows[11].contains("rect"));
    EXPECT_FALSE(rows[0].contains("rect"));
    EXPECT_GT(Dump()["list"]["firstRowInView"].get<int>(), 0);
    input->Key(PanelKey::Home, kPlain);
    input->Key(PanelKey::Enter, kPlain);
    ASSERT_EQ(host::MessageBoxes().size(), 1u);
    EXPECT_NE(host::ToUTF8(host::MessageBoxes()[0].text).find("details of 0"), std::string::npos);

    // Details is enabled now and in the ring; Space presses the focused button.
    input->Key(PanelKey::Tab, kPlain);
    EXPECT_EQ(Focused(), "button " + std::to_string(app::kEventsDetailsCommand));
    input->Key(PanelKey::Space, kPlain);
    EXPECT_EQ(host::MessageBoxes().size(), 2u);
}

TEST_F(InputAdapterTest, ThePopupListOpensChoosesAndCloses) {
    Open(9, 13, 640, 240);
    TextPopup* popup = FindPopup();
    ASSERT_NE(popup, nullptr);
    const PointT<int> origin = popup->OriginInFrame();
    const PointT<float> at{static_cast<float>(origin.x) + 20, static_cast<float>(origin.y) + 8};
    Click(at);
    ASSERT_TRUE(popup->IsMenuOpen());
    // The item list lies over the panel; a click on "Error" chooses it and closes the list.
    const RectF menu = popup->MenuRect(session->Frame().GetClientRect());
    const auto& items = popup->GetItems();
    int error = -1;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].commandID == app::kEventsShowErrorsCommand) error = static_cast<int>(i);
    }
    ASSERT_GE(error, 0);
    Click({menu.left + 10,
           menu.top + 1 + TextPopup::kMenuItemHeight * (static_cast<float>(error) + 0.5f)});
    EXPECT_FALSE(popup->IsMenuOpen());
    session->Settle();
    EXPECT_EQ(Dump()["list"]["rows"].size(), 3u);

    // With the keyboard: the list opens on the current item, End and Enter choose the last.
    input->Key(PanelKey::Space, kPlain);  // the popup has the focus since the click
    ASSERT_TRUE(popup->IsMenuOpen());
    EXPECT_EQ(popup->GetHighlightedItem(), error);
    input->Key(PanelKey::Home, kPlain);
    input->Key(PanelKey::Down, kPlain);
    input->Key(PanelKey::Escape, kPlain);
    EXPECT_FALSE(popup->IsMenuOpen());
    EXPECT_EQ(popup->GetCurrentIndex(), error);
    input->Key(PanelKey::Space, kPlain);
    input->Key(PanelKey::Home, kPlain);
    input->Key(PanelKey::Enter, kPlain);
    session->Settle();
    EXPECT_EQ(popup->GetCurrentIndex(), 0);
    EXPECT_EQ(Dump()["list"]["rows"].size(), 9u);

    // A click elsewhere only closes the list.
    Click(at);
    Click(Row(2));
    EXPECT_FALSE(popup->IsMenuOpen());
    EXPECT_EQ(Selected(), "");
}

// Escape lets go of the list's selection, as the module hears of any other selection change;
// an open popup list, or focus away from the list, takes it first.
TEST_F(InputAdapterTest, EscapeOnTheListClearsItsSelection) {
    Open(6, 13);
    const auto detailsEnabled = [&] {
        const Json dump = Dump();
        for (const Json& control : dump["controls"]) {
            if (control.value("command", 0) == app::kEventsDetailsCommand)
                return control["enabled"];
        }
        return Json(nullptr);
    };
    Click(Row(2));
    ASSERT_EQ(detailsEnabled(), true);
    TextPopup* popup = FindPopup();
    ASSERT_NE(popup, nullptr);
    const PointT<int> origin = popup->OriginInFrame();
    Click({static_cast<float>(origin.x) + 20, static_cast<float>(origin.y) + 8});
    ASSERT_TRUE(popup->IsMenuOpen());
    input->Key(PanelKey::Escape, kPlain);
    EXPECT_FALSE(popup->IsMenuOpen());
    input->Key(PanelKey::Escape, kPlain);  // the popup has the focus
    EXPECT_EQ(Selected(), "2");

    input->Key(PanelKey::Tab, kPlain);
    ASSERT_EQ(Focused(), "list");
    input->Key(PanelKey::Escape, kPlain);
    EXPECT_EQ(Selected(), "");
    EXPECT_EQ(detailsEnabled(), false);
    // The keyboard starts afresh: shift+Down selects from the top, not from the old anchor.
    input->Key(PanelKey::Down, kShift);
    EXPECT_EQ(Selected(), "3");
}

TEST_F(InputAdapterTest, WheelAndThumbsScrollAndResizingLaysThePanelOut) {
    // Narrow enough that the columns overflow by more than a wheel step with any text measurer.
    Open(40, 0, 260, 200);
    UI_MultiColumnTree* tree = session->Tree();
    const PointT<float> inList = Row(0);
    input->Wheel(0, 1, kPlain);
    EXPECT_EQ(Dump()["list"]["firstRowInView"], 3);
    input->Wheel(0, -2, kPlain);
    EXPECT_EQ(Dump()["list"]["firstRowInView"], 0);
    // Sideways a step moves the columns, as far as they reach past the list.
    float columns = 0;
    for (const float width : host::TreeProbe::ColumnWidths(*tree)) columns += width;
    const float reach = columns - host::TreeProbe::Viewport(*tree).Width();
    ASSERT_GT(reach, 0);
    input->Wheel(0, 1, kShift);
    EXPECT_FLOAT_EQ(host::TreeProbe::ScrollX(*tree),
                    std::min(app::InputAdapter::kWheelColumnStep, reach));
    input->Wheel(-1, 0, kPlain);
    EXPECT_EQ(host::TreeProbe::ScrollX(*tree), 0);

    // The vertical thumb dragged to the bottom of its track shows the last row.
    const PointT<float> origin = session->TreeOriginInFrame();
    const auto bars = host::TreeProbe::Scrollbars(*tree);
    ASSERT_TRUE(bars.vertical);
    const PointT<float> thumb{origin.x + (bars.verticalThumb.left + bars.verticalThumb.right) / 2,
                              origin.y + bars.verticalThumb.top + 2};
    input->Press(thumb, kPlain, 1);
    input->Motion({thumb.x, thumb.y + 500});
    input->Release({thumb.x, thumb.y + 500});
    EXPECT_TRUE(Dump()["list"]["rows"][39].contains("rect"));
    Click(inList);  // the row now at that place
    EXPECT_NE(Selected(), "0");

    input->Resize(700, 320);
    const Json dump = Dump();
    EXPECT_EQ(dump["size"], Json::array({700, 320}));
    EXPECT_GT(dump["list"]["rect"][2].get<int>(), 600);
    EXPECT_FALSE(host::TreeProbe::Scrollbars(*tree).horizontal);
    // The whole new area is painted, the list included, not only what the first size held.
    const host::Image image = host::RenderToImage(session->LastPaint(), 700, 320);
    const Json& lastRow = dump["list"]["rows"][39]["rect"];
    constexpr std::uint32_t kListBackground = 0xFFFAFAFA;
    EXPECT_EQ(image.At(lastRow[2].get<int>() - 30, lastRow[1].get<int>() + 2), kListBackground);
}

}  // namespace
