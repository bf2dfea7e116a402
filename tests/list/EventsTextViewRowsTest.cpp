/*
 * These tests cover the way from the host's event buffer to what the tree shows: which records
 * pass the filter, when cells are filled, how wide the columns get and what height the list asks
 * for. A change moves in steps that the tests take apart. A queued notice makes the list copy the
 * records and rebuild its rows without content, and the next paint sizes the columns and fills the
 * rows in view. Setting a filter starts none of this by itself; it takes effect at the next
 * rebuild.
 */
#include <boost/date_time/posix_time/posix_time.hpp>
#include <climits>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "EventsTextViewFixture.h"
#include "host/draw/Bitmap.h"
#include "host/draw/Inkvane.h"
#include "host/draw/SupplierInterface.h"
#include "host/events/EventBuffer.h"
#include "host/messaging/StationUtils.h"
#include "host/toolkit/UI_ControlView.h"
#include "list/EventSuiteStation.h"
#include "list/EventsTextViewSelectionChanged.h"
#include "list/FormatEventTime.h"
#include "tests/support/TreeInput.h"

namespace listtest {
namespace {

// The moreToCome flag of each CreateAndAppendRow recorded since the log was cleared: "1 1 0".
std::string AppendFlags() {
    std::string flags;
    for (const auto& call : host::CallLog::Calls()) {
        if (call.name != "CreateAndAppendRow") continue;
        if (!flags.empty()) flags += ' ';
        flags += std::get<bool>(*call.Arg("moreToCome")) ? '1' : '0';
        // This holds for each row under each filter, so it is checked here instead of in the
        // callers.
        EXPECT_TRUE(std::get<bool>(*call.Arg("expanded")));
    }
    return flags;
}

// Types 1, 2, 3, 0, 4, -1, 3, 2: every severity, codes without one, and repeats.
std::vector<SDKErrors::Event> MixedEvents() {
    return {MakeEvent(1, u"i0"), MakeEvent(2, u"w1"),  MakeEvent(3, u"e2"), MakeEvent(0, u"z3"),
            MakeEvent(4, u"f4"), MakeEvent(-1, u"n5"), MakeEvent(3, u"e6"), MakeEvent(2, u"w7")};
}

TEST_F(EventsTextViewTest, RowsFollowTheBufferOrderUnderEachFilter) {
    struct Case {
        int filter;
        const char* rows;  // row:event
        const char* flags;
    };
    // The flag must be 0 on the last row that passes the filter, not on the last record. Filter 1
    // keeps only record 0 and gives "0" although seven records follow; filter 2 keeps records 1
    // and 7 and gives "1 0". The numbers after the colons are positions in the full buffer, which
    // is how a row finds its event under a filter.
    const Case cases[] = {
        {0, "0:0 1:1 2:2 3:3 4:4 5:5 6:6 7:7", "1 1 1 1 1 1 1 0"},
        {1, "0:0", "0"},
        {2, "0:1 1:7", "1 0"},
        {3, "0:2 1:6", "1 0"},
        // No range check: a code outside 1 to 3 shows the records that carry it.
        {4, "0:4", "0"},
        {-1, "0:5", "0"},
        {9, "", ""},
    };
    OpenList();
    SetEvents(MixedEvents());
    for (const Case& c : cases) {
        SCOPED_TRACE("filter " + std::to_string(c.filter));
        host::CallLog::Clear();
        List().SetTypeFilter(c.filter);
        List().RebuildRows();
        EXPECT_EQ(Helper().RowMap(), c.rows);
        EXPECT_EQ(AppendFlags(), c.flags);
        // The old rows go in one call, even when filter 9 then adds none. The copy keeps all 8
        // records because the filter decides about rows only, so a later case can show what an
        // earlier one hid.
        EXPECT_EQ(Calls("RemoveAllRows"), 1u);
        EXPECT_EQ(Helper().EventCount(), 8u);
    }
}

// Events announced before the list existed are shown by its creation alone.
TEST_F(EventsTextViewTest, AListOpenedOnAFullBufferShowsItsEvents) {
    SetEvents({MakeEvent(1, u"a"), MakeEvent(3, u"b"), MakeEvent(2, u"c")});
    OpenList();
    // An empty queue rules out a late notice as the source of the rows checked next.
    ASSERT_EQ(host::UIQueue::Instance().Pending(), 0u);
    EXPECT_EQ(Helper().RowMap(), "0:0 1:1 2:2");
    Paint();
    EXPECT_EQ(Shown(),
              "0:icon|12/31/24 23:59:07|a 1:icon|12/31/24 23:59:07|b 2:icon|12/31/24 23:59:07|c");
}

TEST_F(EventsTextViewTest, SettingTheFilterAloneChangesNothingVisible) {
    OpenList();
    SetEvents({MakeEvent(1, u"a"), MakeEvent(3, u"b"), MakeEvent(2, u"c")});
    Paint();
    const std::string before = Shown();
    host::CallLog::Clear();

    List().SetTypeFilter(3);
    Paint();
    EXPECT_EQ(Helper().TypeFilter(), 3);
    EXPECT_EQ(Shown(), before);
    EXPECT_EQ(TreeProbe::RowCount(Tree()), 3u);
    // The new filter is stored but no row is touched, so the tree still shows three rows chosen
    // under the old one. After the explicit rebuild, record 1 is the sole match and moves up to
    // row 0.
    EXPECT_EQ(Calls("RemoveAllRows"), 0u);

    List().RebuildRows();
    Paint();
    EXPECT_EQ(Shown(), "0:icon|12/31/24 23:59:07|b");
}

TEST_F(EventsTextViewTest, CellsAreFilledOnlyForRowsInViewAndOncePerEntry) {
    // The view has room for three of the ten rows, which leaves rows 3 to 9 outside it at the
    // first paint.
    OpenList(HeightFor(3));
    std::vector<SDKErrors::Event> events;
    static const char16_t* const texts[] = {u"e0", u"e1", u"e2", u"e3", u"e4",
                                            u"e5", u"e6", u"e7", u"e8", u"e9"};
    for (const char16_t* text : texts) events.push_back(MakeEvent(3, text));
    host::CallLog::Clear();
    SetEvents(events);

    // The rebuild makes empty rows only.
    EXPECT_EQ(TreeProbe::RowCount(Tree()), 10u);
    EXPECT_EQ(Calls("UI_StaticText::SetValue"), 0u);
    EXPECT_EQ(Calls("ChildPushBack"), 0u);

    Paint();
    EXPECT_EQ(Shown(),
              "0:icon|12/31/24 23:59:07|e0 1:icon|12/31/24 23:59:07|e1 "
              "2:icon|12/31/24 23:59:07|e2");
    // Three rows in view with two text cells each, Time and Event, make 6 calls; the icon cell
    // sets no text.
    EXPECT_EQ(Calls("UI_StaticText::SetValue"), 6u);
    // Column 2 is the Event column. It must stay empty below the view, or a long buffer would cost
    // cell work for rows nobody has scrolled to.
    for (std::size_t i = 3; i < 10; ++i) {
        EXPECT_TRUE(cell_contents::Of(*TreeProbe::RowAt(Tree(), i), 2).empty()) << i;
    }

    // Another paint reports no row again, so nothing is added.
    Paint();
    EXPECT_EQ(Calls("UI_StaticText::SetValue"), 6u);

    tree_input::ScrollToRow(Tree(), 6);
    EXPECT_EQ(Shown(),
              "6:icon|12/31/24 23:59:07|e6 7:icon|12/31/24 23:59:07|e7 "
              "8:icon|12/31/24 23:59:07|e8");
    // Back at the top, the rows enter again with fresh cells, filled once.
    tree_input::ScrollToRow(Tree(), 0);
    EXPECT_EQ(Shown(),
              "0:icon|12/31/24 23:59:07|e0 1:icon|12/31/24 23:59:07|e1 "
              "2:icon|12/31/24 23:59:07|e2");
}

TEST_F(EventsTextViewTest, EachSeverityHasItsIconAndOtherCodesNone) {
    struct Case {
        int type;
        DecalName decal;  // null: no icon
    };
    const Case cases[] = {{1, kEventsInfoNormalDecal},
                          {2, kEventsWarningNormalDecal},
                          {3, kEventsErrorNormalDecal},
                          {0, nullptr},
                          {4, nullptr},
                          {-1, nullptr}};
    constexpr int kCount = static_cast<int>(std::size(cases));
    // All six rows must fit, since a row outside the view gets no cells and would look the same as
    // a type without an icon.
    OpenList(HeightFor(kCount));
    std::vector<SDKErrors::Event> events;
    for (const Case& c : cases) events.push_back(MakeEvent(c.type, u"x"));
    SetEvents(events);
    Paint();

    for (int i = 0; i < kCount; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("type " + std::to_string(c.type));
        const auto cell = TreeProbe::RowAt(Tree(), static_cast<std::size_t>(i))->GetCellView(0);
        ASSERT_NE(cell, nullptr);
        const auto& icons = cell->GetChildren();
        if (!c.decal) {
            EXPECT_TRUE(icons.empty());
            continue;
        }
        ASSERT_EQ(icons.size(), 1u);
        EXPECT_TRUE(icons[0]->UI_IsShown());
        // The icon view covers its whole cell, so the position of the image inside the cell is
        // decided when it is drawn.
        EXPECT_EQ(icons[0]->UI_GetLocalRectF(false), cell->UI_GetLocalRectF(false));
        // Drawing the icon alone into a fresh context leaves exactly one operation to inspect,
        // free of the rest of the frame.
        Inkvane context(nullptr, {0, 0, 100, 100});
        icons[0]->UI_Draw(&context);
        ASSERT_EQ(context.Ops().size(), 1u);
        const auto* image = std::get_if<host::ImageOp>(&context.Ops()[0].op);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->image, Bitmap::GetBitmap(c.decal, nullptr).Image());
    }

    // The frame's paint drew the three icons in their 40 x 18 cells at (2, 1).
    host::CallLog::Clear();
    Paint();
    std::vector<std::string> drawn;
    for (const auto& call : host::CallLog::Calls()) {
        if (call.name == "DC::DrawImage") drawn.push_back(call.ToString());
    }
    // Six rows give three images, in row order, because types 0, 4 and -1 draw none. The same x
    // and y for different rows show that the coordinates are relative to the cell.
    const std::vector<std::string> expected = {
        "DC::DrawImage(bitmap=kEventsInfoNormalDecal, x=2, y=1, opacity=1)",
        "DC::DrawImage(bitmap=kEventsWarningNormalDecal, x=2, y=1, opacity=1)",
        "DC::DrawImage(bitmap=kEventsErrorNormalDecal, x=2, y=1, opacity=1)"};
    EXPECT_EQ(drawn, expected);
}

TEST_F(EventsTextViewTest, CellsShowTheTimeAndTextAsRecorded) {
    OpenList();
    // The third record has type 7, outside 1 to 3, so its row starts with an empty icon cell. The
    // second has a date without a time of day, which is shown as midnight.
    SetEvents(
        {MakeEvent(1, u"no time", u"", boost::posix_time::ptime()),
         MakeEvent(2, u"", u"d", boost::posix_time::ptime(boost::gregorian::date(2025, 1, 1))),
         MakeEvent(7, u"late", u"", boost::posix_time::ptime(boost::date_time::pos_infin))});
    Paint();
    // Not-a-date-time gives an empty Time cell; an empty text an empty Event cell.
    EXPECT_EQ(Shown(), "0:icon||no time 1:icon|01/01/25 00:00:00| 2:|+infinity|late");
}

TEST_F(EventsTextViewTest, ColumnsAreSizedAtTheFirstPaintAfterEachRebuild) {
    const auto font = host::DrawSupplier::Default()->MakeFont(GetFontName(0), 0,
                                                              UI_ControlView::DefaultTextSize());
    ASSERT_NE(font, nullptr);
    // The expected Time width is that of the present time in the list's own format plus a tab,
    // with 70 as the floor. It does not depend on the times in the records.
    UString sample = Nelvara::FormatEventTime(boost::posix_time::microsec_clock::local_time());
    sample += u'\t';
    const float timeWidth = std::max(70.0f, font->MeasureText(sample));
    const UString wide(u"a text far wider than the seventy units the Event column starts at");
    const float wideWidth = font->MeasureText(wide);
    // These two checks guard the cases below: if the long text were not above 70 and the short one
    // not below it, the floor and the measured width could not be told apart.
    ASSERT_GT(wideWidth, 70.0f);
    ASSERT_LT(font->MeasureText(u"short"), 70.0f);

    struct Case {
        const char* name;
        int filter;
        std::vector<SDKErrors::Event> events;
        float eventWidth;
    };
    const Case cases[] = {
        {"empty buffer", 0, {}, 70.0f},
        {"narrow texts", 0, {MakeEvent(1, u"short"), MakeEvent(2, u"")}, 70.0f},
        {"widest text", 0, {MakeEvent(1, u"short"), MakeEvent(2, wide.c_str())}, wideWidth},
        // The filter hides the wide record, but every record is measured.
        {"hidden wide text", 3, {MakeEvent(3, u"short"), MakeEvent(1, wide.c_str())}, wideWidth},
    };
    OpenList();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The filter is set first so that the rebuild caused by SetEvents already uses it.
        List().SetTypeFilter(c.filter);
        SetEvents(c.events);
        EXPECT_TRUE(Helper().ColumnWidthsDirty());
        host::CallLog::Clear();
        Paint();
        EXPECT_FALSE(Helper().ColumnWidthsDirty());
        // The Type column keeps the tree's default.
        EXPECT_EQ(
            TreeProbe::ColumnWidths(Tree()),
            (std::vector<float>{UI_MultiColumnTree::kFirstColumnWidth, timeWidth, c.eventWidth}));
        // One font serves the whole sizing, however many records are measured, and only the Time
        // and Event columns are set.
        EXPECT_EQ(Calls("SupplierInterface::MakeFont"), 1u);
        EXPECT_EQ(Calls("SetColumnWidth"), 2u);

        // Later paints measure nothing.
        host::CallLog::Clear();
        Paint();
        EXPECT_EQ(Calls("SetColumnWidth"), 0u);
        EXPECT_EQ(Calls("FontInterface::MeasureText"), 0u);
    }
}

// The UI text size decides the font the columns are measured with: at a size the supplier has no
// font for nothing is measured; small enough, the time sample is narrower than the floor.
TEST_F(EventsTextViewTest, WithoutAFontNothingIsSizedAndASmallTimeKeepsTheFloor) {
    OpenList();
    SetEvents({MakeEvent(1, u"a text far wider than the seventy units of the floor")});
    Paint();
    const std::vector<float> sized = TreeProbe::ColumnWidths(Tree());
    // Both widths must start above the floor; otherwise the unchanged widths checked below could
    // also be a reset to 70.
    ASSERT_GT(sized[1], 70.0f);
    ASSERT_GT(sized[2], 70.0f);

    host::SetUITextSize(0);
    SetEvents({MakeEvent(1, u"a")});
    Paint();
    EXPECT_EQ(TreeProbe::ColumnWidths(Tree()), sized);
    // The flag is cleared even though nothing could be measured, so the old widths stay until
    // another rebuild marks them dirty.
    EXPECT_FALSE(Helper().ColumnWidthsDirty());

    host::SetUITextSize(4);
    UString sample = Nelvara::FormatEventTime(boost::posix_time::microsec_clock::local_time());
    sample += u'\t';
    const auto small = host::DrawSupplier::Default()->MakeFont(GetFontName(0), 0, 4);
    ASSERT_NE(small, nullptr);
    ASSERT_LT(small->MeasureText(sample), 70.0f);
    // A new rebuild is needed here, because the changed text size alone does not mark the widths
    // dirty.
    SetEvents({MakeEvent(1, u"a")});
    Paint();
    EXPECT_EQ(TreeProbe::ColumnWidths(Tree()),
              (std::vector<float>{UI_MultiColumnTree::kFirstColumnWidth, 70.0f, 70.0f}));
}

TEST_F(EventsTextViewTest, PreferredHeightHasRoomForAtLeastTwoRowsAndTheHeader) {
    struct Case {
        int filter;
        int records;
        int height;
    };
    const Case cases[] = {
        {0, 0, HeightFor(2)},
        {0, 1, HeightFor(2)},
        {0, 2, HeightFor(2)},
        {0, 3, HeightFor(3)},
        {0, 7, HeightFor(7)},
        // The records the filter hides count as well.
        {2, 5, HeightFor(5)},
    };
    OpenList();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.records) + " records, filter " + std::to_string(c.filter));
        List().SetTypeFilter(c.filter);
        // Every record has type 3, so in the last case filter 2 shows no row at all, yet the
        // height still has room for five.
        std::vector<SDKErrors::Event> events(static_cast<std::size_t>(c.records),
                                             MakeEvent(3, u"e"));
        SetEvents(events);
        EXPECT_EQ(List().GetPreferredHeight(), c.height);
    }
}

// Near the top of int: the panel adds 8 to the list's height, and the sum must still be an int.
TEST(EventsTextViewHeightTest, PreferredHeightStopsEightShortOfTheTopOfInt) {
    struct Case {
        std::size_t records;
        int rowHeight;
        int headerHeight;
        int height;
    };
    // The height is rows times row height plus header, with at least two rows and a cap of INT_MAX
    // - 8. No records give 2 x 18 + 20 = 56. At 2147483628 for the rows, a header of 10 gives
    // 2147483638, which is INT_MAX - 9; 11 lands exactly on the cap and 12 is held there. With the
    // largest size_t even the product would wrap, so the limit has to apply before multiplying.
    const Case cases[] = {
        {0, 18, 20, 56},
        {3, 18, 0, 54},
        // 119304646 rows of 18 are 2147483628.
        {119'304'646, 18, 10, INT_MAX - 9},
        {119'304'646, 18, 11, INT_MAX - 8},
        {119'304'646, 18, 12, INT_MAX - 8},
        {119'304'647, 18, 20, INT_MAX - 8},
        // More records than an int counts, and the largest row and header.
        {std::numeric_limits<std::size_t>::max(), 18, 20, INT_MAX - 8},
        {std::size_t{INT_MAX}, INT_MAX, INT_MAX, INT_MAX - 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.records) + " x " + std::to_string(c.rowHeight) + " + " +
                     std::to_string(c.headerHeight));
        EXPECT_EQ(
            EventsTextViewTestHelper::PreferredHeightFor(c.records, c.rowHeight, c.headerHeight),
            c.height);
    }
}

// A message type the list has no handling for, used to show that it ignores what it does not know.
class UnrelatedMessage : public MessageImpl<UnrelatedMessage> {};

TEST_F(EventsTextViewTest, OnlyBufferChangesRebuildTheRows) {
    OpenList();
    SetEvents({MakeEvent(1, u"a"), MakeEvent(2, u"b")});
    // A change the list has not heard of yet.
    host::EventBuffer::Instance().Report(MakeEvent(3, u"c"));
    // The third event is in the buffer but its notice is still queued. A rebuild caused by one of
    // the messages below would therefore show up as a buffer read and a third row.
    host::CallLog::Clear();

    StationUtils::BroadcastMessage(Nelvara::EventSuiteStationName(), UnrelatedMessage());
    StationUtils::BroadcastMessage(Nelvara::EventSuiteStationName(),
                                   Nelvara::EventsTextViewSelectionChanged());
    // This hands the message to the list directly, without the station in between.
    List().ReceiveMessage(UnrelatedMessage());
    EXPECT_EQ(Calls("GetEventBuffer"), 0u);
    EXPECT_EQ(Calls("RemoveAllRows"), 0u);
    EXPECT_EQ(TreeProbe::RowCount(Tree()), 2u);

    host::UIQueue::Instance().Pump();
    EXPECT_EQ(TreeProbe::RowCount(Tree()), 3u);
}

}  // namespace
}  // namespace listtest
