/*
 * These tests follow a selection from the click to the details box. A click on a row becomes an
 * index into the list's copy of the records, receivers are told when that index changes, and the
 * details are looked up by it when asked for. The index is a plain position: a rebuild leaves it
 * alone, so it may come to name another event or lie past the end. ClearAllEvents, in contrast,
 * drops it at once and announces that.
 */
#include <string>
#include <vector>

#include "EventsTextViewFixture.h"
#include "tests/support/TreeInput.h"

namespace listtest {
namespace {

// The index has this value both when no row is selected and when several are, since details belong
// to a single event.
constexpr std::size_t kNone = EventsTextView::kNoSelection;

// Gives each recorded box as "caption: text (flags)", joined by " / ", and an empty string when
// there was none.
std::string Boxes() {
    std::string text;
    for (const auto& box : host::MessageBoxes()) {
        if (!text.empty()) text += " / ";
        text += host::ToUTF8(box.caption) + ": " + host::ToUTF8(box.text) + " (" +
                std::to_string(box.flags) + ")";
    }
    return text;
}

TEST_F(EventsTextViewTest, SelectionChangesAreAnnouncedOnceTheIndexIsUpdated) {
    OpenList(HeightFor(4));
    SetEvents({MakeEvent(1, u"a", u"da"), MakeEvent(2, u"b", u"db"), MakeEvent(3, u"c", u"dc"),
               MakeEvent(3, u"d")});
    Paint();
    SelectionReceiver receiver(List());

    struct Step {
        const char* what;
        std::size_t row;
        Flags<unsigned char> modifiers;
        std::size_t selectedIndex;
        const char* receipts;
    };
    // Each step starts from the selection the previous one left, so their order matters. Adding
    // row 1 to row 0 moves the index from 0 to none and is announced; adding row 2 leaves it at
    // none and is silent. Once only row 0 remains, the index is 0 again and "selected" is sent.
    // Row 9 lies below the four rows, so a click there clears the selection.
    const Step steps[] = {
        {"select one row", 0, kPlain, 0, "selected"},
        {"click it again", 0, kPlain, 0, ""},
        {"add a second row", 1, kControl, kNone, "none"},
        {"add a third row", 2, kControl, kNone, ""},
        {"take the third away", 2, kControl, kNone, ""},
        {"take the second away", 1, kControl, 0, "selected"},
        {"another row", 2, kPlain, 2, "selected"},
        // Selected, but without details: the receiver sees no selected event.
        {"an event without details", 3, kPlain, 3, "none"},
        {"click below the rows", 9, kPlain, kNone, "none"},
        {"and again", 9, kPlain, kNone, ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        tree_input::ClickRow(Tree(), step.row, step.modifiers);
        EXPECT_EQ(Helper().SelectedIndex(), step.selectedIndex);
        EXPECT_EQ(receiver.Take(), step.receipts);
    }
}

TEST_F(EventsTextViewTest, FilteredRowsSelectTheirOwnEvents) {
    OpenList();
    List().SetTypeFilter(3);
    SetEvents({MakeEvent(3, u"first", u"d"), MakeEvent(2, u"hidden", u"d"),
               MakeEvent(3, u"third", u"d3")});
    Paint();
    // The filter hides the second record, so tree row 1 is record 2, and the index must be the
    // record's position and not the row's.
    tree_input::ClickRow(Tree(), 1, kPlain);
    EXPECT_EQ(Helper().SelectedIndex(), 2u);
    EXPECT_EQ(host::ToUTF8(List().FormatSelectedEventDetails()), "third\nd3");
    EXPECT_EQ(List().GetPreferredHeight(), HeightFor(3));
}

TEST_F(EventsTextViewTest, ARebuildKeepsTheSelectedIndexAsItWas) {
    OpenList(HeightFor(6));
    SelectionReceiver receiver(List());
    SetEvents({MakeEvent(1, u"a", u"1"), MakeEvent(1, u"b", u"2"), MakeEvent(1, u"c", u"3"),
               MakeEvent(1, u"d", u"4"), MakeEvent(1, u"e", u"5"), MakeEvent(1, u"f", u"6")});
    Paint();
    tree_input::ClickRow(Tree(), 1, kPlain);
    EXPECT_EQ(receiver.Take(), "selected");

    // The same position now names another event, while the tree shows no selected row.
    SetEvents({MakeEvent(1, u"x", u"7"), MakeEvent(1, u"y", u"8"), MakeEvent(1, u"z", u"9")});
    // Index 1 meant "b" and now means "y". No notice goes out, because the index itself did not
    // change.
    EXPECT_EQ(Helper().SelectedIndex(), 1u);
    EXPECT_TRUE(TreeProbe::SelectedIndices(Tree()).empty());
    EXPECT_EQ(host::ToUTF8(List().FormatSelectedEventDetails()), "y\n8");
    EXPECT_EQ(receiver.Take(), "");

    // A selection beyond the shorter copy gives no event and no box.
    SetEvents({MakeEvent(1, u"a", u"1"), MakeEvent(1, u"b", u"2"), MakeEvent(1, u"c", u"3"),
               MakeEvent(1, u"d", u"4"), MakeEvent(1, u"e", u"5"), MakeEvent(1, u"f", u"6")});
    Paint();
    tree_input::ClickRow(Tree(), 5, kPlain);
    SetEvents({MakeEvent(1, u"a", u"1"), MakeEvent(1, u"b", u"2"), MakeEvent(1, u"c", u"3")});
    // Index 5 is past the three records left, so each use of it has to check the size of the copy
    // first.
    EXPECT_EQ(Helper().SelectedIndex(), 5u);
    EXPECT_FALSE(List().HasSelectedEvent());
    EXPECT_TRUE(List().FormatSelectedEventDetails().empty());
    List().ShowSelectedEventDetails();
    EXPECT_EQ(Boxes(), "");
}

TEST_F(EventsTextViewTest, DetailsBoxShowsTheSelectedEvent) {
    enum class Action { Show, DoubleClick };
    struct Case {
        const char* what;
        const char16_t* text;
        const char16_t* details;
        bool select;
        Action action;
        const char* boxes;
    };
    const Case cases[] = {
        {"text and details", u"AB", u"CD", true, Action::Show, "Event Details: AB\nCD (2)"},
        {"double click", u"AB", u"CD", true, Action::DoubleClick, "Event Details: AB\nCD (2)"},
        {"empty text", u"", u"CD", true, Action::Show, "Event Details: \nCD (2)"},
        {"empty text and details", u"", u"", true, Action::Show, "Event Details: \n (2)"},
        // Asked directly, the box shows an event without details too.
        {"empty details", u"AB", u"", true, Action::Show, "Event Details: AB\n (2)"},
        {"double click without details", u"AB", u"", true, Action::DoubleClick, ""},
        {"nothing selected", u"AB", u"CD", false, Action::Show, ""},
    };
    OpenList();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetEvents({MakeEvent(2, u"other", u"x"), MakeEvent(3, c.text, c.details)});
        Paint();
        host::ClearMessageBoxes();
        // Only two rows exist, so a click on row 5 selects nothing. It is needed because the
        // selection of the previous case outlives SetEvents.
        tree_input::ClickRow(Tree(), c.select ? 1 : 5, kPlain);
        if (c.action == Action::Show) {
            List().ShowSelectedEventDetails();
        } else {
            // Unlike a direct call, a double click opens no box for an event without details.
            tree_input::DoubleClickRow(Tree(), 1, {10, 5}, kPlain);
        }
        EXPECT_EQ(Boxes(), c.boxes);
    }
    // The message is the text, one line feed and the details, nothing more.
    SetEvents({MakeEvent(3, u"AB", u"CD")});
    Paint();
    tree_input::ClickRow(Tree(), 0, kPlain);
    EXPECT_EQ(List().FormatSelectedEventDetails(), UString(u"AB\u000aCD"));
}

TEST_F(EventsTextViewTest, ClearingEmptiesTheHostBufferAndDropsTheSelectionAtOnce) {
    OpenList();
    SetEvents({MakeEvent(1, u"a", u"da"), MakeEvent(2, u"b", u"db")});
    Paint();
    SelectionReceiver receiver(List());
    tree_input::ClickRow(Tree(), 1, kPlain);
    EXPECT_EQ(receiver.Take(), "selected");

    host::CallLog::Clear();
    List().ClearAllEvents();
    EXPECT_EQ(receiver.Take(), "none");
    // The buffer is emptied before the single broadcast, so a receiver that reads it on the notice
    // finds it empty.
    EXPECT_EQ(host::CallLog::Names(),
              (std::vector<std::string>{"ClearEventBuffer", "BroadcastMessage"}));
    EXPECT_EQ(host::CallLog::Calls()[0].ToString(), "ClearEventBuffer(all=true)");
    EXPECT_EQ(host::EventBuffer::Instance().Size(), 0u);
    // The rows and the copy stay until the rebuild.
    Paint();
    EXPECT_EQ(Shown(), "0:icon|12/31/24 23:59:07|a 1:icon|12/31/24 23:59:07|b");
    EXPECT_EQ(Helper().EventCount(), 2u);
    // The copy still holds both records, so this result comes from the dropped index and not from
    // missing data.
    EXPECT_FALSE(List().HasSelectedEvent());
    EXPECT_TRUE(List().FormatSelectedEventDetails().empty());

    // Now the queued change arrives and the rebuild removes the rows, without a second
    // announcement.
    host::UIQueue::Instance().Pump();
    EXPECT_EQ(TreeProbe::RowCount(Tree()), 0u);
    EXPECT_EQ(receiver.Take(), "");

    // With nothing selected it still announces once.
    List().ClearAllEvents();
    EXPECT_EQ(receiver.Take(), "none");
}

}  // namespace
}  // namespace listtest
