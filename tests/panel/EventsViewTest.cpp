/*
 * Tests the events panel on its own, without the handler: its controls, their layout, its commands
 * and its reactions to messages. Open puts a panel into a new frame; a test then resizes, clicks,
 * sends commands or reports events, and reads the outcome from the controls, the rows of the tree
 * and the recorded host calls. Reported events reach the panel when the message queue is pumped.
 * Host settings such as edition and language are made before Open, because creation depends on
 * them. Teardown destroys the panel while its frame still exists and then resets the host.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "host/draw/Font.h"
#include "host/draw/FontInterface.h"
#include "host/draw/Inkvane.h"
#include "host/draw/Theme.h"
#include "host/events/EventBuffer.h"
#include "host/messaging/StationUtils.h"
#include "host/messaging/Stations.h"
#include "host/registry/Module.h"
#include "host/toolkit/TreeProbe.h"
#include "host/ui/Workspace.h"
#include "host/ui/WorkspaceFrame.h"
#include "list/EventSuiteStation.h"
#include "panel/EventsCommands.h"
#include "tests/panel/EventsViewTestHelper.h"
#include "tests/panel/PanelTestHost.h"
#include "tests/support/TreeInput.h"

namespace {

using Nelvara::EventsView;
using Nelvara::EventsViewTestHelper;
using paneltest::IndexOf;
using paneltest::ToString;

// Replaces the label's text by one of another width, which is what makes a change in the measured
// layout visible.
constexpr const char* kJapaneseCatalogue =
    "$$$/Vorentas/Handlers/Events/EventDisplayType=イベントの種類を表示:\n";

// A message that neither the panel nor its list knows.
class UnrelatedMessage : public MessageImpl<UnrelatedMessage> {};

// The label's width as the host's own font measures it, independently of the panel.
int MeasuredLabelWidth() {
    // Looked up on each call, so the result follows whichever catalogue is loaded at that moment.
    const UString text = Localizer::Get().GetString(
        "$$$/Vorentas/Handlers/Events/EventDisplayType=Show Event Type:");
    // Needs a text size for which the supplier has a font. The test without a font therefore uses
    // fixed numbers and does not call this function.
    const auto font = Font::GetFont(kFont_Normal)
                          .CreateDrawFont(Workspace::Instance().GetPtr()->GetDrawSupplier(), 0);
    // The fraction is cut off, not rounded; the expected coordinates below are built on that whole
    // number.
    return static_cast<int>(font->MeasureText(text));
}

class EventsViewTest : public ::testing::Test {
protected:
    void SetUp() override { paneltest::ResetHost(); }
    // The panel is taken down before the frame it sits in. A test that has already reset the panel
    // leaves a null pointer here, and the first step is skipped.
    void TearDown() override {
        if (panel) panel->Destroy();
        panel.reset();
        frame.reset();
        paneltest::ResetHost();
    }

    // Opens the panel in a new frame, as the handler does.
    void Open(int width = 640, int height = 240) {
        frame = std::make_unique<WorkspaceFrame>(width, height);
        panel.reset(new EventsView(nullptr, "events"));
        panel->Create(kEventsHandlerID, u"Events", frame.get(), true);
    }

    // Returned by value; tests that bind it to a const reference keep that temporary alive to the
    // end of their scope.
    EventsViewTestHelper Helper() const { return EventsViewTestHelper(*panel); }
    // Stations deal in Listener pointers, and a base class may lie at another address than the
    // whole object. Converting first makes pointers and object names comparable with what the
    // stations report.
    Listener* AsListener() const { return panel.get(); }

    UI_MultiColumnTree& Tree() const {
        // Searched from the frame's root on every call, so no pointer into the tree is kept
        // between steps.
        UI_MultiColumnTree* tree = host::TreeProbe::FindTree(frame->RootNode().get());
        EXPECT_NE(tree, nullptr);
        return *tree;
    }
    std::size_t Rows() const { return host::TreeProbe::RowCount(Tree()); }

    void Click(std::size_t row) {
        // Rows need up-to-date positions before a click can be aimed at one of them, hence the
        // layout first.
        frame->LayoutAndPaint();
        tree_input::ClickRow(Tree(), row, {});
    }

    std::unique_ptr<WorkspaceFrame> frame;
    std::unique_ptr<EventsView> panel;
};

// The two things that change the panel's layout: the host's edition and its UI language.
struct HostKind {
    // The value 13 is the edition in which the filter row appears; the tests use 0 for one without
    // it.
    ApplicationType edition;
    LanguageID language;
};

// Also serves as the suffix of the test names, so it has to consist of letters and digits and be
// different for each parameter.
std::string Describe(const HostKind& kind) {
    return std::string(kind.edition == 13 ? "Filter" : "Plain") +
           (kind.language == kLanguage_Japanese ? "Japanese" : "English");
}

// Test names carry the parameter as this text, the same on every build.
void PrintTo(const HostKind& kind, std::ostream* os) {
    *os << Describe(kind);
}

class EventsViewHostTest : public EventsViewTest, public ::testing::WithParamInterface<HostKind> {
protected:
    // The base class resets the host first; the edition and language set before that would be
    // lost. The panel itself is opened later by each test, when both are in place.
    void SetUp() override {
        EventsViewTest::SetUp();
        host::SetApplicationType(GetParam().edition);
        host::SetPrimaryLanguageID(GetParam().language);
        if (Japanese()) host::LoadCatalogueText(kJapaneseCatalogue);
    }
    bool FilterEdition() const { return GetParam().edition == 13; }
    bool Japanese() const { return GetParam().language == kLanguage_Japanese; }
    // The width kept free at the right edge, where the list and the filter row must end. In a
    // frame 640 wide the list ends at 640 - 88 = 552, or at 640 - 108 = 532 in Japanese.
    int Reserve() const { return Japanese() ? 108 : 88; }
};

// Puts visibility, items in order, command numbers and the current choice into one string, so a
// single comparison covers the whole row. A popup without items reads current=0.
std::string DescribeFilterRow(const TextPopup& popup, const Static& label) {
    std::string out = std::string("label ") + (label.IsShown() ? "shown" : "hidden") + " popup " +
                      (popup.IsShown() ? "shown" : "hidden") + ":";
    for (const auto& item : popup.GetItems()) {
        out += " " + host::ToUTF8(item.text) + "=" + std::to_string(item.commandID);
    }
    return out + " current=" + std::to_string(popup.GetCurrentSelectionCommandID());
}

TEST_P(EventsViewHostTest, CreationShowsTheFilterRowOnlyInTheFilterEdition) {
    Open();
    const auto& helper = Helper();
    // The items do not follow their numbers: Warning, 15006, stands before Error, 15005. In the
    // plain edition the controls exist as well, but hidden, and the popup has no items.
    EXPECT_EQ(DescribeFilterRow(helper.FilterPopup(), helper.FilterLabel()),
              FilterEdition() ? "label shown popup shown: Show all=15003 Information=15004 "
                                "Warning=15006 Error=15005 current=15003"
                              : "label hidden popup hidden: current=0");
    EXPECT_EQ(helper.FilterLabel().GetString(),
              Japanese() ? u"イベントの種類を表示:" : u"Show Event Type:");

    // Nothing is selected in a new panel, so there are no details to show, while Clear All is
    // available even with an empty buffer.
    EXPECT_FALSE(helper.DetailsButton().IsEnabled());
    EXPECT_TRUE(helper.ClearAllButton().IsEnabled());
    for (TextButton* button : {&helper.DetailsButton(), &helper.ClearAllButton()}) {
        EXPECT_TRUE(button->IsShown());
        EXPECT_EQ(button->GetOption(), 1);
        EXPECT_EQ(button->GetSuperView(), &helper.ButtonContainer());
    }
    EXPECT_EQ(helper.DetailsButton().GetText(), u"Details...");
    EXPECT_EQ(helper.DetailsButton().GetCommandID(), Nelvara::kEventsDetailsCommand);
    EXPECT_EQ(helper.ClearAllButton().GetText(), u"Clear All");
    EXPECT_EQ(helper.ClearAllButton().GetCommandID(), Nelvara::kEventsClearAllCommand);
    EXPECT_TRUE(panel->IsDoubleBuffered());
    EXPECT_EQ(panel->GetParent(), nullptr);
    EXPECT_EQ(helper.HandlerTag(), "events");
}

// Before any layout the list does not yet follow the language or the edition.
TEST_P(EventsViewHostTest, CreationPlacesTheControlsBeforeAnyLayout) {
    Open(640, 240);
    const int w = MeasuredLabelWidth();
    const auto& helper = Helper();
    const std::string placed = "list=" + ToString(helper.List().GetRect()) +
                               " label=" + ToString(helper.FilterLabel().GetRect()) +
                               " popup=" + ToString(helper.FilterPopup().GetRect()) +
                               " details=" + ToString(helper.DetailsButton().GetRect()) +
                               " clear=" + ToString(helper.ClearAllButton().GetRect()) +
                               " container=" + ToString(helper.ButtonContainer().GetRect());
    // Expected values are the same for all four hosts except for the label's width w. The label
    // runs from 4 to w + 8, and the popup starts there and is 150 wide. The buttons are 80 wide
    // and end 4 before the right edge: 640 - 84 = 556 to 640 - 4 = 636.
    EXPECT_EQ(placed, "list=4,4,552,236 label=4,4," + std::to_string(w + 8) +
                          ",24 popup=" + std::to_string(w + 8) + ",4," + std::to_string(w + 158) +
                          ",24 details=556,3,636,24 clear=556,26,636,48 container=0,0,640,240");
}

TEST_P(EventsViewHostTest, LayoutLimitsTheFilterRowAndKeepsTheButtonsAtTheRightEdge) {
    Open();
    const int w = MeasuredLabelWidth();
    const int g = Reserve();
    // With the filter row shown the list starts below it, 4 under the row's bottom edge at 24;
    // without it the list takes the top margin.
    const int top = FilterEdition() ? 28 : 4;
    struct Case {
        const char* name;
        int width;
        bool labelLimited;
        bool popupLimited;
    };
    // Widths are built from w and the reserve g so that each lands on the intended side of a
    // limit. The limit is the width less g: w + 198 leaves the popup's w + 158 alone, w + 100 cuts
    // the popup but not the label's w + 8, and w cuts both. At 60 the limit is negative, -28 or
    // -48.
    const Case cases[] = {
        {"room for everything", w + 158 + g + 40, false, false},
        {"popup limited", w + g + 100, false, true},
        {"narrower than the label", w + g, true, true},
        {"narrower than the reserve", 60, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resizing performs a layout, so the rectangles read below are the new ones.
        frame->Resize(c.width, 200);
        const int limit = c.width - g;
        const auto& helper = Helper();
        const Rect label = helper.FilterLabel().GetRect();
        const Rect popup = helper.FilterPopup().GetRect();
        EXPECT_EQ(ToString(label), ToString({4, 4, c.labelLimited ? limit : w + 8, 24}));
        EXPECT_EQ(ToString(popup), ToString({w + 8, 4, c.popupLimited ? limit : w + 158, 24}));
        // Only the right edge is limited. The popup's left edge stays at w + 8, so with a limit of
        // w its right edge lies left of it.
        if (c.labelLimited) {
            EXPECT_LT(popup.right, popup.left) << "passed on as it is";
        }
        EXPECT_EQ(ToString(helper.List().GetRect()), ToString({4, top, c.width - g, 196}));
        EXPECT_EQ(ToString(helper.DetailsButton().GetRect()),
                  ToString({c.width - 84, 3, c.width - 4, 24}));
        EXPECT_EQ(ToString(helper.ClearAllButton().GetRect()),
                  ToString({c.width - 84, 26, c.width - 4, 48}));
        EXPECT_EQ(ToString(helper.ButtonContainer().GetRect()), ToString({0, 0, c.width, 200}));
    }
}

// At a UI text size the supplier has no font for, the label measures 0 and the filter row is
// laid out from the margin, on creation and on every layout.
TEST_F(EventsViewTest, WithoutAFontTheLabelTakesNoWidth) {
    host::SetApplicationType(13);
    host::SetUITextSize(0);
    // Checks the premise: at this text size there really is no font to measure with.
    ASSERT_EQ(Font::GetFont(kFont_Normal)
                  .CreateDrawFont(Workspace::Instance().GetPtr()->GetDrawSupplier(), 0),
              nullptr);
    Open(640, 240);
    // The resize at the end of the first pass makes the second one check a layout instead of the
    // creation. A width of 0 puts the label at 4 to 0 + 8 and the popup at 8 to 158 both times.
    for (const char* when : {"created", "laid out"}) {
        SCOPED_TRACE(when);
        EXPECT_EQ(ToString(Helper().FilterLabel().GetRect()), "4,4,8,24");
        EXPECT_EQ(ToString(Helper().FilterPopup().GetRect()), "8,4,158,24");
        frame->Resize(600, 200);
    }
    // Follows from the last resize: 600 - 88 = 512 on the right, 200 - 4 = 196 at the bottom, and
    // 28 at the top below the filter row.
    EXPECT_EQ(ToString(Helper().List().GetRect()), "4,28,512,196");
}

TEST_P(EventsViewHostTest, FindCommandStatusAnswersOnlyTheFilterItems) {
    Open();
    // Holds the four filter items, their neighbours on both sides and a navigation command.
    // Numbers 15001 and 15002 are commands the panel obeys, yet it does not answer for their
    // status.
    for (int id : {11311, 15000, 15001, 15002, 15003, 15004, 15005, 15006, 15007}) {
        const bool known = id >= 15003 && id <= 15006;
        for (bool enabledBefore : {false, true}) {
            SCOPED_TRACE(id);
            bool enabled = enabledBefore;
            // The starting values are ones that a careless write would change. For a filter item
            // just the enabled flag is set to true; the check, the mark and the text must come
            // back as they were.
            bool checked = true;
            MenuMark mark = kMenuMark_Bullet;
            UString text = u"keep";
            EXPECT_EQ(panel->FindCommandStatus(id, enabled, checked, mark, text), known);
            EXPECT_EQ(enabled, known ? true : enabledBefore);
            EXPECT_TRUE(checked);
            EXPECT_EQ(mark, kMenuMark_Bullet);
            EXPECT_EQ(text, u"keep");
        }
    }
}

// All four combinations of edition and language run every test of the suite, so an effect of one
// cannot hide behind the other.
INSTANTIATE_TEST_SUITE_P(Hosts, EventsViewHostTest,
                         ::testing::Values(HostKind{0, kLanguage_English},
                                           HostKind{13, kLanguage_English},
                                           HostKind{0, kLanguage_Japanese},
                                           HostKind{13, kLanguage_Japanese}),
                         [](const auto& info) { return Describe(info.param); });

TEST_F(EventsViewTest, EveryLayoutMeasuresTheLabelAfresh) {
    Open();
    frame->Resize(640, 240);
    const int before = Helper().FilterPopup().GetRect().left;
    // The text changes while the language setting and the frame's size stay the same, so a popup
    // that moves can only have moved because the label was measured again.
    host::LoadCatalogueText(kJapaneseCatalogue);
    const auto calls = testsupport::Recorded([&] { frame->Resize(640, 240); });
    const int after = Helper().FilterPopup().GetRect().left;
    EXPECT_EQ(after, MeasuredLabelWidth() + 8);
    EXPECT_NE(after, before);

    // Keeps just the calls that belong to measuring. One lookup, one font and one measurement are
    // expected for a single layout, in that order.
    std::vector<std::string> measuring;
    for (const auto& call : calls) {
        if (call.name == "Localize" || call.name.rfind("Font::", 0) == 0 ||
            call.name == "FontInterface::MeasureText") {
            measuring.push_back(call.name);
        }
    }
    EXPECT_EQ(measuring,
              (std::vector<std::string>{"Localize", "Font::GetFont", "Font::CreateDrawFont",
                                        "FontInterface::MeasureText"}));
}

TEST_F(EventsViewTest, CreationListensOnPopupListAndBufferStationsInThatOrder) {
    // Written out instead of calling Open so that the recording covers Create alone.
    frame = std::make_unique<WorkspaceFrame>(640, 240);
    panel.reset(new EventsView(nullptr, "events"));
    const auto calls = testsupport::Recorded(
        [&] { panel->Create(kEventsHandlerID, u"Events", frame.get(), true); });
    const std::string me = host::ObjectName(AsListener());
    std::vector<std::string> stations;
    for (const auto& call : calls) {
        // Other objects may start listening during creation too, so the calls are narrowed down to
        // the panel's own registrations.
        if (call.name == "AddListener" && std::get<std::string>(*call.Arg("listener")) == me) {
            stations.push_back(std::get<std::string>(*call.Arg("station")));
        }
    }
    const auto& helper = Helper();
    EXPECT_EQ(stations, (std::vector<std::string>{helper.FilterPopup().GetStationID().ToString(),
                                                  helper.List().GetStationID().ToString(),
                                                  host::kEventSuiteStation}));
}

TEST_F(EventsViewTest, StackedHeightFollowsTheBufferAndIsReadBeforeDetailsIsUpdated) {
    Open();
    const int empty = panel->GetStackedDimensionHeightMin();
    // The list's preferred height plus the margins of 4 above and below it.
    EXPECT_EQ(empty, Helper().List().GetPreferredHeight() + 8);
    EXPECT_EQ(frame->GetStackedDimensions().heightMin, empty);

    // The counter tells how often the frame has asked for the dimensions, and the difference after
    // the pump is what counts.
    const int reads = frame->GetStackedDimensions().reads;
    const auto calls = testsupport::Recorded([&] {
        // Twelve reports followed by one pump lead to a single further reading of the height, not
        // to twelve.
        for (int i = 0; i < 12; ++i)
            host::EventBuffer::Instance().Report(paneltest::MakeEvent(1, u"tick"));
        host::UIQueue::Instance().Pump();
    });
    const auto& stacked = frame->GetStackedDimensions();
    EXPECT_EQ(stacked.reads, reads + 1);
    EXPECT_TRUE(stacked.resize);
    EXPECT_GT(stacked.heightMin, empty);
    EXPECT_EQ(stacked.heightMin, Helper().List().GetPreferredHeight() + 8);

    const long update = IndexOf(calls, "TabView::UpdateStackedDimensions");
    const long enable = IndexOf(calls, "TextButton::SetEnabled");
    ASSERT_GE(update, 0);
    ASSERT_GE(enable, 0);
    // The height is passed on first and the Details button updated afterwards. Both positions were
    // checked before, since a missing call gives -1 and would make this comparison meaningless.
    EXPECT_LT(update, enable);
    EXPECT_EQ(std::get<bool>(*calls[update].Arg("resize")), true);
}

TEST_F(EventsViewTest, PaintingFillsTheClientRectOpaqueInTheWindowBackground) {
    Open(300, 150);
    const auto calls = testsupport::Recorded([&] { frame->LayoutAndPaint(); });
    const long fill = IndexOf(calls, "DC::FillRect");
    ASSERT_GE(fill, 0);
    const Color background = host::ThemeColor(kColor_WindowBackground);
    EXPECT_EQ(calls[fill].ToString(), "DC::FillRect(left=0, top=0, right=300, bottom=150, r=" +
                                          std::to_string(background.r) +
                                          ", g=" + std::to_string(background.g) +
                                          ", b=" + std::to_string(background.b) + ", alpha=255)");

    const auto& ops = frame->GetInkvane()->Ops();
    ASSERT_FALSE(ops.empty());
    // The fill has to be the first operation in the list, because operations are drawn in order
    // and a later fill would cover the controls.
    const auto* first = std::get_if<host::FillRectOp>(&ops.front().op);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->rect, (RectF{0, 0, 300, 150}));
    EXPECT_EQ(first->color, background);
    EXPECT_EQ(first->alpha, 255);
}

TEST_F(EventsViewTest, DetailsFollowsTheSelectionAndTheBuffer) {
    Open();
    // The first event has a detail text and the second has none, which is what decides whether
    // Details can be used.
    host::EventBuffer::Instance().ReportAll(
        {paneltest::MakeEvent(3, u"disk full", u"sector 7"), paneltest::MakeEvent(2, u"slow")});
    host::UIQueue::Instance().Pump();
    ASSERT_EQ(Rows(), 2u);

    // Row 1 has no detail text, and row 5 does not exist among the two, so both turn the button
    // off. The last click shows that returning to row 0 turns it on again.
    const struct {
        std::size_t row;
        bool enabled;
    } clicks[] = {{0, true}, {1, false}, {5, false}, {0, true}};
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.row);
        Click(click.row);
        EXPECT_EQ(Helper().DetailsButton().IsEnabled(), click.enabled);
    }

    EXPECT_TRUE(Helper().DetailsButton().Click());
    const auto boxes = host::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The message and its details are joined by a line break.
    EXPECT_EQ(boxes[0].text, u"disk full\nsector 7");

    host::EventBuffer::Instance().Clear();
    // The buffer is emptied directly, not through the panel, so the panel learns of it only when
    // the announcement is delivered.
    host::UIQueue::Instance().Pump();
    EXPECT_FALSE(Helper().DetailsButton().IsEnabled());
}

TEST_F(EventsViewTest, ObeyCommandHandlesExactlyThePanelCommands) {
    host::SetApplicationType(13);
    Open();
    // The calls that reveal what a command did. Others are ignored in the comparison, so a case
    // states its effects without listing every redraw.
    const std::vector<std::string> effects = {"ClearEventBuffer", "MessageBoxW",
                                              "TextPopup::GetCurrentSelectionCommandID",
                                              "GetEventBuffer"};
    const struct {
        int id;
        bool handled;
        std::string effects;
    } cases[] = {
        {15000, false, ""},
        {15001, true, "ClearEventBuffer TextPopup::GetCurrentSelectionCommandID GetEventBuffer"},
        {15002, true, "MessageBoxW"},
        {15003, true, "TextPopup::GetCurrentSelectionCommandID GetEventBuffer"},
        {15004, true, "TextPopup::GetCurrentSelectionCommandID GetEventBuffer"},
        {15005, true, "TextPopup::GetCurrentSelectionCommandID GetEventBuffer"},
        {15006, true, "TextPopup::GetCurrentSelectionCommandID GetEventBuffer"},
        {15007, false, ""},
        // The host's base would take this one; the panel does not ask it.
        {kShowHelpCommand, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Every case starts from the same events with row 0 selected, whatever the case before it
        // did. Without the selection command 15002 would have no details to show.
        host::EventBuffer::Instance().Clear();
        paneltest::ReportMixedEvents();
        Click(0);
        ASSERT_TRUE(Helper().DetailsButton().IsEnabled());

        bool handled = false;
        const auto calls =
            testsupport::Recorded([&] { handled = panel->ObeyCommand(Command(c.id)); });
        EXPECT_EQ(handled, c.handled);
        std::string seen;
        for (const auto& call : calls) {
            if (std::find(effects.begin(), effects.end(), call.name) == effects.end()) continue;
            seen += (seen.empty() ? "" : " ") + call.name;
        }
        EXPECT_EQ(seen, c.effects);
        // Not even the host's default hears a command the panel does not handle.
        if (!c.handled) {
            // Stricter than the filtered comparison above: no call of any kind may be recorded.
            EXPECT_TRUE(calls.empty());
        }
    }
}

TEST_F(EventsViewTest, FilterItemsSetTheListFilterByPopupPosition) {
    host::SetApplicationType(13);
    Open();
    paneltest::ReportMixedEvents();
    ASSERT_EQ(Rows(), 6u);
    const struct {
        std::size_t item;
        int command;
        // The six mixed events are one information, two warnings and three errors, so each filter
        // gives its own number of rows. The items are chosen out of order to show that every
        // choice replaces the one before.
        std::size_t rows;
    } items[] = {{2, 15006, 2}, {3, 15005, 3}, {1, 15004, 1}, {0, 15003, 6}};
    for (const auto& item : items) {
        SCOPED_TRACE(item.command);
        EXPECT_TRUE(Helper().FilterPopup().ChooseItem(item.item));
        EXPECT_EQ(Helper().FilterPopup().GetCurrentSelectionCommandID(), item.command);
        EXPECT_EQ(Rows(), item.rows);
    }

    // The popup's current item decides, not the id of the command that arrives.
    ASSERT_TRUE(Helper().FilterPopup().ChooseItem(3));
    // The command says Information, which would leave one row, but the popup still stands at Error
    // and the three errors stay.
    EXPECT_TRUE(panel->ObeyCommand(Command(Nelvara::kEventsShowInformationCommand)));
    EXPECT_EQ(Rows(), 3u);
}

TEST_F(EventsViewTest, ClearAllUnderTheErrorFilterKeepsTheFilter) {
    host::SetApplicationType(13);
    Open();
    paneltest::ReportMixedEvents();
    ASSERT_TRUE(Helper().FilterPopup().ChooseItem(3));
    // A row is selected so that Details starts out enabled and its change to disabled can be seen.
    Click(0);
    ASSERT_TRUE(Helper().DetailsButton().IsEnabled());

    EXPECT_TRUE(Helper().ClearAllButton().Click());
    EXPECT_EQ(host::EventBuffer::Instance().Size(), 0u);
    // Checked before the queue is pumped: the command rebuilds the list by itself and does not
    // wait for the announcement. The check after the pump shows that the late announcement alters
    // nothing.
    EXPECT_EQ(Rows(), 0u);
    EXPECT_EQ(Helper().FilterPopup().GetCurrentSelectionCommandID(), 15005);
    EXPECT_FALSE(Helper().DetailsButton().IsEnabled());
    host::UIQueue::Instance().Pump();
    EXPECT_EQ(Rows(), 0u);

    // An empty list looks the same under any filter, so new events are needed to show that the
    // filter is still in force: three of six rows appear.
    paneltest::ReportMixedEvents();
    EXPECT_EQ(Rows(), 3u) << "the list still shows errors only";
}

TEST_F(EventsViewTest, WithoutTheFilterRowEveryFilterCommandShowsAll) {
    // No edition is set, so the popup has no items and gives no choice, and the filter falls back
    // to showing everything.
    Open();
    ASSERT_TRUE(Helper().FilterPopup().GetItems().empty());
    for (int id : {15001, 15003, 15004, 15005, 15006}) {
        SCOPED_TRACE(id);
        host::EventBuffer::Instance().Clear();
        paneltest::ReportMixedEvents();
        // The filter is set on the list directly, since there is no popup to do it. Starting from
        // three rows makes the change to six visible.
        Helper().List().SetTypeFilter(3);
        Helper().List().RebuildRows();
        ASSERT_EQ(Rows(), 3u);

        EXPECT_TRUE(panel->ObeyCommand(Command(id)));
        // Clear All leaves nothing in the buffer to count, so the events are reported again to
        // show which filter the list now has.
        if (id == Nelvara::kEventsClearAllCommand) paneltest::ReportMixedEvents();
        EXPECT_EQ(Rows(), 6u);
    }
}

TEST_F(EventsViewTest, MessagesOfOtherTypesChangeNothingOnAnyStation) {
    host::SetApplicationType(13);
    Open();
    paneltest::ReportMixedEvents();
    Click(0);
    ASSERT_TRUE(Helper().DetailsButton().IsEnabled());
    const int reads = frame->GetStackedDimensions().reads;

    for (const ImmutableString& station :
         {Helper().FilterPopup().GetStationID(), Helper().List().GetStationID(),
          Nelvara::EventSuiteStationName()}) {
        SCOPED_TRACE(station.ToString());
        // Makes sure the panel really listens on this station; otherwise its silence would prove
        // nothing.
        ASSERT_EQ(host::Stations::Instance().ListenersOf(station.ToString()).back(), AsListener());
        const UnrelatedMessage message;
        const auto calls =
            testsupport::Recorded([&] { StationUtils::BroadcastMessage(station, message); });
        std::string seen;
        for (const auto& call : calls) seen += call.name + " ";
        // The broadcast itself is the only call in the record, so neither the panel nor any other
        // listener on the station did anything that the host notes.
        EXPECT_EQ(seen, "BroadcastMessage ");
        EXPECT_TRUE(Helper().DetailsButton().IsEnabled());
        EXPECT_EQ(Rows(), 6u);
        EXPECT_EQ(frame->GetStackedDimensions().reads, reads);
    }
}

TEST_F(EventsViewTest, DestroySelfTakesTheControlsDownAndTheBufferRegistrationOutlivesIt) {
    host::SetApplicationType(13);
    Open();
    // Both station names are copied before the panel is taken down, as they are used to check the
    // registrations afterwards.
    const std::string popupStation = Helper().FilterPopup().GetStationID().ToString();
    const std::string listStation = Helper().List().GetStationID().ToString();
    const auto calls = testsupport::Recorded([&] { panel->Destroy(); });

    std::vector<std::string> destroyed;
    for (const auto& call : calls) {
        if (call.name == "SubView::Destroy")
            destroyed.push_back(std::get<std::string>(*call.Arg("view")));
    }
    // Destroy ends the controls' life on screen, but the objects still exist and belong to the
    // panel until it is deleted, so they can still be named here.
    const auto& helper = Helper();
    auto name = [](const SubView& view) { return host::ObjectName(&view); };
    // The container goes first, then the list, the two buttons and the popup. The filter label is
    // not among the recorded calls.
    EXPECT_EQ(destroyed,
              (std::vector<std::string>{name(helper.ButtonContainer()), name(helper.List()),
                                        name(helper.DetailsButton()), name(helper.ClearAllButton()),
                                        name(helper.FilterPopup())}));
    const long removed = IndexOf(calls, "RemoveListener");
    ASSERT_GE(removed, 0);
    // The panel stops listening to the popup before any control is destroyed, and that is the
    // first registration it withdraws.
    EXPECT_LT(removed, IndexOf(calls, "SubView::Destroy"));
    EXPECT_EQ(std::get<std::string>(*calls[removed].Arg("station")), popupStation);
    EXPECT_FALSE(panel->IsCreated());
    EXPECT_EQ(frame->GetTabView(), nullptr);

    // Asks the station for its present listeners on every call, so it can be used again after the
    // panel is gone, when AsListener gives null.
    auto listens = [&](const std::string& station) {
        const auto listeners = host::Stations::Instance().ListenersOf(station);
        return std::find(listeners.begin(), listeners.end(), AsListener()) != listeners.end();
    };
    EXPECT_FALSE(listens(popupStation));
    EXPECT_TRUE(listens(listStation)) << "ends when the list disposes of its station";
    EXPECT_TRUE(listens(host::kEventSuiteStation));

    // Still registered, but with no UI left the announcement is ignored.
    const auto late = testsupport::Recorded([&] {
        host::EventBuffer::Instance().Report(paneltest::MakeEvent(3, u"late", u"x"));
        host::UIQueue::Instance().Pump();
    });
    // A position of -1 means that the call was not recorded at all.
    EXPECT_EQ(IndexOf(late, "TabView::UpdateStackedDimensions"), -1);
    EXPECT_EQ(IndexOf(late, "TextButton::SetEnabled"), -1);

    // Deleting the panel ends what Destroy left in place: its registration on the buffer station,
    // and the list's station along with the list.
    panel.reset();
    EXPECT_FALSE(listens(host::kEventSuiteStation));
    EXPECT_FALSE(host::Stations::Instance().StationExists(listStation));
    EXPECT_TRUE(host::Stations::Instance().DanglingRegistrations().empty());
}

}  // namespace
