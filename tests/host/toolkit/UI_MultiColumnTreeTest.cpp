/*
 * Drives a multi-column tree as its owner, the mouse and the keyboard would, and checks what it
 * reports, selects, draws and allocates. A shared fixture builds a three-column tree with room for
 * five rows and turns its callbacks into lists of row indices, which the tests compare as short
 * strings. Input goes in through tree_input or straight to the tree's own UI_ methods; results
 * come back through TreeProbe, the callbacks, the operations recorded in an Inkvane or the
 * allocator's counters. Rows get cells and are reported on layout, paint or scrolling, not when
 * appended, so the order of those calls matters. Injected failures and the call log are set
 * through static calls, so a test that uses them also clears them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "host/core/Allocator.h"
#include "host/core/CallLog.h"
#include "host/core/SpareMemory.h"
#include "host/draw/Bitmap.h"
#include "host/draw/DC.h"
#include "host/draw/Inkvane.h"
#include "host/toolkit/TreeProbe.h"
#include "host/toolkit/UI_MultiColumnTree.h"
#include "host/toolkit/UI_StaticText.h"
#include "tests/support/TreeInput.h"

namespace {

using host::TreeProbe;
using RowPtr = UI_MultiColumnTree::RowPtr;

constexpr float kRowHeight = 18;
constexpr float kHeaderHeight = UI_MultiColumnTreeHeaderRow::kDesiredHeight;
// Whole rows that fit under the header at the fixture's default size. A horizontal scrollbar takes
// room from them: with one shown, four whole rows fit.
constexpr std::size_t kRowsInView = 5;
// The three columns and a vertical scrollbar fit side by side, so no horizontal bar takes a row.
constexpr float kTreeWidth = 240 + UI_MultiColumnTree::kScrollbarThickness;
const Flags<unsigned char> kPlain{};
const Flags<unsigned char> kShift{kModifierShift};
const Flags<unsigned char> kControl{kModifierControl};

// An empty list gives an empty string, so "nothing reported" and "nothing selected" both compare
// equal to "". Where a report of an empty selection must be told from no report at all, the tests
// look at the size of selections instead.
std::string Join(const std::vector<long>& values) {
    std::string text;
    for (const long v : values) text += (text.empty() ? "" : " ") + std::to_string(v);
    return text;
}

// A tree as the list builds it: three columns, a header, and room for five rows.
class UI_MultiColumnTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        tree.reset(new UI_MultiColumnTree(3, kRowHeight));
        // Zero leaves kSingleSelection out, so modified clicks can build a selection of several
        // rows. The single selection test calls Init again with that flag before it adds rows.
        tree->Init(0);
        header.reset(new UI_MultiColumnTreeHeaderRow(tree));
        // The height is the header plus 5 * 18 = 90 units of rows. The width is the columns' 40 +
        // 100 + 100 plus one bar, so a sixth row can bring in the vertical bar without cutting a
        // column.
        tree->UI_SetLocalRectF({0, 0, kTreeWidth, kHeaderHeight + kRowHeight * kRowsInView});
        tree->UI_Show(true);
        tree->SetRowVisibilityChangedCallback(
            boost::make_shared<UI_MultiColumnTree::RowVisibilityChangedCallback>(
                [this](const RowPtr& row) {
                    // The index is taken before onVisible runs, because that hook may remove all
                    // rows, after which the row's index reads -1.
                    reported.push_back(TreeProbe::RowIndex(*row));
                    // A reported row must already count as visible and have its cells, since an
                    // owner fills the cells from inside this callback. The flag stays set once
                    // raised, so one check at the end of a test covers all the reports before it.
                    if (!tree->IsRowVisible(row) || !row->GetCellView(0)) reportedOutOfView = true;
                    // Runs last, so a hook that changes the tree cannot disturb the record and the
                    // check above.
                    if (onVisible) onVisible(row);
                }));
        tree->SetRowsSelectionChangedCallback(
            boost::make_shared<UI_MultiColumnTree::RowsSelectionChangedCallback>(
                [this](const UI_MultiColumnTree::RowList& rows) {
                    // Rows are turned into indices at once. A list of row pointers read later
                    // would give -1 for rows removed in the meantime.
                    std::vector<long> indices;
                    for (const auto& row : rows) indices.push_back(TreeProbe::RowIndex(*row));
                    selections.push_back(Join(indices));
                }));
    }

    // Adds count rows at the top level, passing moreToCome as true for all but the last: Append(2)
    // makes one call with true and one with false. The new rows go on the end of the fixture's
    // list too, which a removal in the tree does not shorten. A test that looks up rows by index
    // after a rebuild therefore clears that list first.
    void Append(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            rows.push_back(tree->CreateAndAppendRow(nullptr, i + 1 != count, true));
        }
    }

    // The rows reported visible since the last call.
    std::string Reported() {
        // The text is built before the list is emptied, so two calls in a row with nothing between
        // them give the rows and then "".
        const std::string text = Join(reported);
        reported.clear();
        return text;
    }

    // Reads the selection from the tree's own state, not from the callback, so the two can be
    // checked against each other.
    std::string Selected() const {
        std::vector<long> indices;
        for (const auto i : TreeProbe::SelectedIndices(*tree))
            indices.push_back(static_cast<long>(i));
        return Join(indices);
    }

    // Declared first and so destroyed last, after the lists and the hook that its callbacks reach
    // through the fixture. Tearing the tree down must therefore not call back into them.
    boost::intrusive_ptr<UI_MultiColumnTree> tree;
    boost::intrusive_ptr<UI_MultiColumnTreeHeaderRow> header;
    // Owning pointers: a row in this list stays alive after the tree has removed it, and keeps its
    // storage with it. Tests that measure memory or reuse of blocks clear the list before
    // RemoveAllRows.
    std::vector<RowPtr> rows;
    std::vector<long> reported;
    bool reportedOutOfView = false;
    std::function<void(const RowPtr&)> onVisible;
    // One entry for each call of the selection callback, holding the indices then selected; an
    // emptied selection adds an entry of "".
    std::vector<std::string> selections;
};

TEST_F(UI_MultiColumnTreeTest, ReportsRowsOnlyAfterLayoutOncePerEntry) {
    Append(10);
    EXPECT_EQ(Reported(), "");
    EXPECT_FALSE(tree->IsRowVisible(rows[0]));
    EXPECT_EQ(rows[0]->GetCellView(0), nullptr);

    tree->UI_Layout();
    EXPECT_EQ(Reported(), "0 1 2 3 4");
    EXPECT_FALSE(reportedOutOfView);
    tree->UI_Layout();
    EXPECT_EQ(Reported(), "");

    // From rows 0 to 4 the view moves to rows 2 to 6. Rows 2 to 4 stay in view and are not
    // reported again; 5 and 6 are new. Rows 0 and 1 lose their cells, so scrolling back reports
    // them a second time.
    tree_input::ScrollBy(*tree, 2);
    EXPECT_EQ(Reported(), "5 6");
    EXPECT_FALSE(tree->IsRowVisible(rows[1]));
    EXPECT_EQ(rows[1]->GetCellView(0), nullptr);

    tree_input::ScrollBy(*tree, -2);
    EXPECT_EQ(Reported(), "0 1");
    EXPECT_FALSE(reportedOutOfView);
}

TEST_F(UI_MultiColumnTreeTest, PaintingReportsRowsThatCameIntoView) {
    Append(3);
    Inkvane context(nullptr, {0, 0, 240, 200});
    // No layout call comes first: the paint itself has to bring the rows into view and report them
    // before it draws them.
    tree->UI_Draw(&context);
    EXPECT_EQ(Reported(), "0 1 2");
    // Rows appended while in view come in on the next paint.
    Append(4);
    tree->UI_Draw(&context);
    EXPECT_EQ(Reported(), "3 4");
}

TEST_F(UI_MultiColumnTreeTest, APartlyShownRowIsInView) {
    // Two and a half rows fit. The half row counts as in view, so three rows are reported, but it
    // does not count as a whole row when the end is reached: the last top row is 10 - 2 = 8, not
    // 7.
    tree->UI_SetLocalRectF({0, 0, kTreeWidth, kHeaderHeight + kRowHeight * 2.5f});
    Append(10);
    tree->UI_Layout();
    EXPECT_EQ(Reported(), "0 1 2");
    // Scrolling to the end shows the last row in full.
    tree_input::ScrollBy(*tree, 100);
    EXPECT_EQ(TreeProbe::TopRow(*tree), 8u);
}

TEST_F(UI_MultiColumnTreeTest, RowReturningToViewGetsFreshEmptyCells) {
    Append(10);
    tree->UI_Layout();
    // Holding the cell keeps it alive past the scroll. The test can then see that it was taken out
    // of the tree, and the new cell cannot sit at the same address and pass for the old one.
    const auto oldCell = rows[0]->GetCellView(1);
    boost::intrusive_ptr<UI_StaticText> text(new UI_StaticText());
    oldCell->ChildPushBack(text);
    // Row 5 goes to the top and rows 5 to 9 fill the view, so row 0 is wholly out of it and gives
    // up its cells.
    tree_input::ScrollToRow(*tree, 5);
    EXPECT_EQ(oldCell->GetParentNode(), nullptr);
    tree_input::ScrollToRow(*tree, 0);
    const auto newCell = rows[0]->GetCellView(1);
    ASSERT_NE(newCell, nullptr);
    EXPECT_NE(newCell, oldCell);
    EXPECT_TRUE(newCell->GetChildren().empty());
}

TEST_F(UI_MultiColumnTreeTest, ScrollingIsClamped) {
    struct Case {
        std::size_t rowCount;
        long scrollBy;
        std::size_t toRow;  // applied after scrollBy when not npos
        std::size_t top;
    };
    // The largest std::size_t, standing for "no ScrollToRow in this case"; zero would not do,
    // since row 0 is a real target.
    constexpr auto none = static_cast<std::size_t>(-1);
    // The top row is held between 0 and the row count less the five that fit. Ten rows scrolled by
    // 100 stop at 10 - 5 = 5, and asking for row 9 also gives 5. With 0, 3 or 5 rows there is
    // nowhere to go and the top stays 0; with six it can reach 1.
    const Case cases[] = {
        {10, 3, none, 3}, {10, 100, none, 5}, {10, -4, none, 0}, {10, 4, 1, 1},     {10, 0, 9, 5},
        {3, 2, none, 0},  {0, 1, none, 0},    {5, 1, none, 0},   {6, 100, none, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("rows " + std::to_string(c.rowCount) + " by " + std::to_string(c.scrollBy));
        tree->RemoveAllRows(false);
        Append(c.rowCount);
        // New rows keep the scroll position; each case starts at the top.
        tree_input::ScrollToRow(*tree, 0);
        tree_input::ScrollBy(*tree, c.scrollBy);
        if (c.toRow != none) tree_input::ScrollToRow(*tree, c.toRow);
        EXPECT_EQ(TreeProbe::TopRow(*tree), c.top);
        const auto [first, last] = TreeProbe::VisibleRange(*tree);
        EXPECT_EQ(first, c.top);
        // The end of the range is one past the last row in view, and short lists cut it: three
        // rows give 0 to 3, no rows give 0 to 0.
        EXPECT_EQ(last, std::min(c.rowCount, c.top + kRowsInView));
    }
}

TEST_F(UI_MultiColumnTreeTest, SelectionFollowsClicksAndModifiers) {
    struct Click {
        std::size_t row;
        Flags<unsigned char> modifiers;
    };
    struct Case {
        const char* name;
        std::vector<Click> clicks;
        const char* selected;
    };
    // A shift-click selects from the anchor to the clicked row, and the anchor is set by plain and
    // control clicks, not by shift. With 2, shift 4, shift 0 the range turns about row 2 and ends
    // as 0 1 2. With 0, control 3, shift 5 the anchor is 3 and row 0 is dropped; holding control
    // as well keeps it, which gives 0 4 5 6 in the case with row 4. Row 50 lies past the eight
    // rows and stands for the empty space below them.
    const Case cases[] = {
        {"plain", {{2, kPlain}}, "2"},
        {"plain replaces", {{1, kPlain}, {3, kPlain}}, "3"},
        {"control adds", {{1, kPlain}, {3, kControl}}, "1 3"},
        {"control toggles off", {{1, kPlain}, {3, kControl}, {1, kControl}}, "3"},
        {"shift extends down", {{1, kPlain}, {4, kShift}}, "1 2 3 4"},
        {"shift extends up", {{4, kPlain}, {1, kShift}}, "1 2 3 4"},
        {"shift keeps the anchor", {{2, kPlain}, {4, kShift}, {0, kShift}}, "0 1 2"},
        {"control moves the anchor", {{0, kPlain}, {3, kControl}, {5, kShift}}, "3 4 5"},
        {"control shift adds a range",
         {{0, kPlain}, {4, kControl}, {6, Flags<unsigned char>(kModifierShift | kModifierControl)}},
         "0 4 5 6"},
        {"shift without anchor", {{3, kShift}}, "3"},
        {"click below the rows clears", {{2, kPlain}, {50, kPlain}}, ""},
        {"control below the rows keeps", {{2, kPlain}, {50, kControl}}, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tree->RemoveAllRows(false);
        Append(8);
        // Cleared after the rows are set up, so that the count below covers the clicks alone.
        selections.clear();
        for (const Click& click : c.clicks) tree_input::ClickRow(*tree, click.row, click.modifiers);
        EXPECT_EQ(Selected(), c.selected);
        // Every click is reported, each time with the rows then selected.
        ASSERT_EQ(selections.size(), c.clicks.size());
        EXPECT_EQ(selections.back(), c.selected);
        // GetSelectedRows must give the same rows in the same order as the probe and the last
        // callback, so a selection held in three views is compared three times.
        UI_MultiColumnTree::RowList list;
        tree->GetSelectedRows(list);
        std::vector<long> indices;
        for (const auto& row : list) indices.push_back(TreeProbe::RowIndex(*row));
        EXPECT_EQ(Join(indices), c.selected);
    }
}

TEST_F(UI_MultiColumnTreeTest, SingleSelectionTreeIgnoresModifiers) {
    tree->Init(UI_MultiColumnTree::kSingleSelection);
    Append(5);
    tree_input::ClickRow(*tree, 1, kPlain);
    tree_input::ClickRow(*tree, 3, kControl);
    tree_input::ClickRow(*tree, 4, kShift);
    EXPECT_EQ(Selected(), "4");
}

// Receives the double click the way the list binds it: three arguments, the count dropped.
struct DoubleClickReceiver {
    // Writes what it was told together with the row's selection at that moment, so the text shows
    // whether the row was selected before this call or after it.
    void OnRowDoubleClicked(const RowPtr& row, const PointT<float>& point,
                            Flags<unsigned char> modifiers) {
        text = std::to_string(TreeProbe::RowIndex(*row)) + " at " + std::to_string(int(point.x)) +
               "," + std::to_string(int(point.y)) + " mods " + std::to_string(modifiers.Bits()) +
               " selected " + (TreeProbe::IsSelected(*row) ? "yes" : "no");
    }
    std::string text;
};

TEST_F(UI_MultiColumnTreeTest, DoubleClickSelectsThenReports) {
    using namespace boost::placeholders;
    DoubleClickReceiver receiver;
    // The callback type passes four arguments, the last a count. boost::bind accepts and ignores
    // arguments beyond its placeholders, which lets a member of three arguments serve. The bound
    // object holds a plain pointer to receiver, so double clicks have to come while receiver is in
    // scope.
    tree->SetRowDoubleClickedCallback(
        boost::make_shared<UI_MultiColumnTree::RowDoubleClickedCallback>(
            boost::bind(&DoubleClickReceiver::OnRowDoubleClicked, &receiver, _1, _2, _3)));
    Append(5);
    tree_input::ClickRow(*tree, 0, kPlain);
    selections.clear();
    // Row 0 is selected beforehand, so the single report of "2" shows that the double click
    // replaced the selection and reported it once. The text then shows the row already selected
    // when the double click callback ran.
    tree_input::DoubleClickRow(*tree, 2, {30, 40}, kPlain);
    EXPECT_EQ(selections, std::vector<std::string>{"2"});
    EXPECT_EQ(receiver.text, "2 at 30,40 mods 0 selected yes");

    receiver.text.clear();
    // Row 9 does not exist among five rows, so nothing is opened and the text stays empty.
    tree_input::DoubleClickRow(*tree, 9, {1, 1}, kPlain);
    EXPECT_EQ(receiver.text, "");
}

TEST_F(UI_MultiColumnTreeTest, RemoveAllRowsLetsRowsGoAndClearsSelectionQuietly) {
    Append(10);
    tree->UI_Layout();
    tree_input::ScrollBy(*tree, 3);
    tree_input::ClickRow(*tree, 4, kPlain);
    // Called for its side effect: it drops the reports made so far, so that the next comparison
    // sees the new rows alone.
    Reported();
    selections.clear();

    // With false the selection goes without a callback; with true, at the end of this test, the
    // owner is told once with an empty list. Rows still held by the owner answer as belonging to
    // no tree: index -1, not visible, no cells.
    tree->RemoveAllRows(false);
    EXPECT_TRUE(selections.empty());
    EXPECT_EQ(TreeProbe::RowCount(*tree), 0u);
    EXPECT_EQ(TreeProbe::RowIndex(*rows[4]), -1);
    EXPECT_FALSE(tree->IsRowVisible(rows[4]));
    EXPECT_EQ(rows[4]->GetCellView(0), nullptr);
    UI_MultiColumnTree::RowList list;
    tree->GetSelectedRows(list);
    EXPECT_TRUE(list.empty());

    rows.clear();
    Append(2);
    tree->UI_Layout();
    EXPECT_EQ(Reported(), "0 1");

    tree_input::ClickRow(*tree, 1, kPlain);
    selections.clear();
    tree->RemoveAllRows(true);
    EXPECT_EQ(selections, std::vector<std::string>{""});
}

TEST_F(UI_MultiColumnTreeTest, OwnerMayRemoveRowsWhileRowsAreReported) {
    Append(10);
    // Removes the rows from inside the report of the first one, while rows 1 to 4 are still due.
    // The tree must notice that they are gone: it reports no more of them and ends with an empty
    // range.
    onVisible = [this](const RowPtr&) { tree->RemoveAllRows(false); };
    tree->UI_Layout();
    EXPECT_EQ(Reported(), "0");
    EXPECT_EQ(TreeProbe::VisibleRange(*tree), (std::pair<std::size_t, std::size_t>{0, 0}));
}

TEST_F(UI_MultiColumnTreeTest, HeaderKeepsColumnsWithDefaultsAndNames) {
    EXPECT_EQ(tree->GetHeaderRow(), header);
    EXPECT_EQ(TreeProbe::ColumnWidths(*tree), (std::vector<float>{40, 100, 100}));
    // An index outside 0 to 2 gives null and does not throw, while handing null or another tree's
    // column to a setter throws. Code that looks up a column has to check it before setting its
    // name or width.
    EXPECT_EQ(header->GetColumnAt(3), nullptr);
    EXPECT_EQ(header->GetColumnAt(-1), nullptr);
    header->SetColumnName(header->GetColumnAt(1), host::FromUTF8("Time"));
    EXPECT_EQ(TreeProbe::ColumnNames(*tree), (std::vector<std::string>{"", "Time", ""}));
    EXPECT_EQ(header->GetDesiredHeight(), kHeaderHeight);

    boost::intrusive_ptr<UI_MultiColumnTree> other(new UI_MultiColumnTree(1, kRowHeight));
    boost::intrusive_ptr<UI_MultiColumnTreeHeaderRow> otherHeader(
        new UI_MultiColumnTreeHeaderRow(other));
    EXPECT_THROW(header->SetColumnWidth(otherHeader->GetColumnAt(0), 10), host::HostError);
    EXPECT_THROW(header->SetColumnName(nullptr, UString()), host::HostError);
}

TEST_F(UI_MultiColumnTreeTest, TreeOutlivedByItsRowsAndHeader) {
    Append(3);
    tree->UI_Layout();
    const auto cell = rows[0]->GetCellView(0);
    // Drops the last owner of the tree. Had a row or the header kept the tree alive, the row would
    // still answer 0 here; instead its index is -1, and the cell and the header have no parent.
    tree.reset();
    EXPECT_EQ(TreeProbe::RowIndex(*rows[0]), -1);
    EXPECT_EQ(rows[0]->GetCellView(0), nullptr);
    EXPECT_EQ(cell->GetParentNode(), nullptr);
    EXPECT_EQ(header->GetParentNode(), nullptr);
    EXPECT_EQ(header->GetColumnAt(0), nullptr);
}

TEST_F(UI_MultiColumnTreeTest, CellsAreColumnWideAndFollowWidthChanges) {
    Append(3);
    tree->UI_Layout();
    EXPECT_EQ(rows[1]->GetCellView(3), nullptr);
    EXPECT_EQ(rows[1]->GetCellView(-1), nullptr);
    const auto cell = rows[1]->GetCellView(1);
    ASSERT_NE(cell, nullptr);
    // With false the rectangle is the cell's own, starting at 0, 0; with true it is placed in its
    // parent. Row 1 of column 1 starts after the first column's 40 units and one row below the
    // header.
    EXPECT_EQ(cell->UI_GetLocalRectF(false), (RectF{0, 0, 100, kRowHeight}));
    EXPECT_EQ(cell->UI_GetLocalRectF(true),
              (RectF{40, kHeaderHeight + kRowHeight, 140, kHeaderHeight + 2 * kRowHeight}));

    boost::intrusive_ptr<UI_StaticText> filling(new UI_StaticText());
    // One child covers the cell exactly and one is 30 wide. Widening the column stretches the
    // first from 100 to 150 and leaves the second at 30, so a child follows its cell only when it
    // filled it.
    filling->UI_SetLocalRectF(cell->UI_GetLocalRectF(false));
    boost::intrusive_ptr<UI_StaticText> partial(new UI_StaticText());
    partial->UI_SetLocalRectF({0, 0, 30, kRowHeight});
    cell->ChildPushBack(filling);
    cell->ChildPushBack(partial);

    header->SetColumnWidth(header->GetColumnAt(1), 150);
    header->SetColumnWidth(header->GetColumnAt(0), 60);
    EXPECT_EQ(filling->UI_GetLocalRectF(true), (RectF{0, 0, 150, kRowHeight}));
    EXPECT_EQ(partial->UI_GetLocalRectF(true), (RectF{0, 0, 30, kRowHeight}));
    // The third column starts where the two before it end: 60 + 150 = 210, where it had been 40 +
    // 100 = 140.
    EXPECT_EQ(rows[1]->GetCellView(2)->UI_GetLocalRectF(true).left, 210);
    EXPECT_EQ(TreeProbe::ColumnWidths(*tree), (std::vector<float>{60, 150, 100}));
}

// An icon of the module's own kind: a node that draws a decal.
class DecalNode : public UI_Node {
public:
    void UI_Draw(Inkvane* context) const override {
        DC(context, 1.0f)
            .DrawImage(Bitmap::GetBitmap(kEventsWarningNormalDecal, nullptr), {0, 0}, 1.0f);
    }
};

// "row*:a|b|c", a selected row starred, children of a cell joined by "+", an icon by its decal.
std::string Described(const host::ShownRow& row) {
    std::string text = std::to_string(row.index) + (row.selected ? "*:" : ":");
    for (std::size_t c = 0; c < row.cells.size(); ++c) {
        // The bar is written for an empty cell too, so the position of a text tells its column. A
        // row with an icon and a plain node in column 0 and nothing in column 1 reads "0:icon
        // kEventsWarningNormalDecal+node||text row 0". A row without cells ends after the colon.
        if (c) text += '|';
        for (std::size_t k = 0; k < row.cells[c].size(); ++k) {
            const host::ShownItem& item = row.cells[c][k];
            if (k) text += '+';
            text += item.kind == host::ShownItem::Kind::Text   ? "text " + item.TextUTF8()
                    : item.kind == host::ShownItem::Kind::Icon ? "icon " + item.decal
                                                               : std::string("node");
        }
    }
    return text;
}

TEST_F(UI_MultiColumnTreeTest, APaintRecordsWhatEachRowInViewShows) {
    tree->UI_SetLocalRectF({0, 0, kTreeWidth, kHeaderHeight + kRowHeight * 2});
    // Fills a row's cells when it is reported, as an owner would. The hook is set before the paint
    // because the paint reports a row first and draws it afterwards, so what is added here is part
    // of the same picture.
    onVisible = [](const RowPtr& row) {
        boost::intrusive_ptr<UI_StaticText> text(new UI_StaticText());
        text->SetValue(host::FromUTF8("row " + std::to_string(TreeProbe::RowIndex(*row))));
        text->UI_Show(true);
        row->GetCellView(2)->ChildPushBack(text);
        boost::intrusive_ptr<DecalNode> icon(new DecalNode());
        icon->UI_Show(true);
        row->GetCellView(0)->ChildPushBack(icon);
        boost::intrusive_ptr<UI_Container> plain(new UI_Container());
        plain->UI_Show(true);
        row->GetCellView(0)->ChildPushBack(plain);
    };
    Append(5);
    tree_input::ClickRow(*tree, 1, kPlain);
    Inkvane context(nullptr, {0, 0, kTreeWidth, 200});
    tree->UI_Draw(&context);
    std::vector<std::string> shown;
    for (const host::ShownRow& row : tree->ShownRows()) shown.push_back(Described(row));
    EXPECT_EQ(shown,
              (std::vector<std::string>{"0:icon kEventsWarningNormalDecal+node||text row 0",
                                        "1*:icon kEventsWarningNormalDecal+node||text row 1"}));

    // A row out of view is shown aside: filled, read and let go, the tree not scrolled.
    const auto showRow = [this](std::size_t index) {
        std::string described;
        // The description is made inside the callback: a row out of view has its cells for that
        // time alone, and they are gone once ShowRow returns.
        tree->ShowRow(index, nullptr,
                      [&](const host::ShownRow& row) { described = Described(row); });
        return described;
    };
    EXPECT_EQ(showRow(4), "4:icon kEventsWarningNormalDecal+node||text row 4");
    EXPECT_EQ(TreeProbe::TopRow(*tree), 0u);
    EXPECT_EQ(TreeProbe::RowAt(*tree, 4)->GetCellView(0), nullptr);
    // A row already in view gives the same description as the paint's record, so the two ways of
    // reading a row agree.
    EXPECT_EQ(showRow(1), shown[1]);
    // An index past the last row still calls the reader, with a row that has no cells.
    EXPECT_EQ(showRow(9), "9:");
}

// A shown text may be tens of megabytes: the record reads each text from the node that drew it
// and keeps no copy, and a node taken out of its cell since the paint is not read.
TEST_F(UI_MultiColumnTreeTest, APaintRecordsALongTextWithoutCopyingIt) {
    boost::intrusive_ptr<UI_StaticText> text(new UI_StaticText());
    text->SetValue(UString(1 << 20, u'x'));
    text->UI_Show(true);
    // The hook captures the test's pointer by reference, so no row may be reported after that
    // pointer is reset near the end of the test.
    onVisible = [&text](const RowPtr& row) {
        if (TreeProbe::RowIndex(*row) == 0) row->GetCellView(2)->ChildPushBack(text);
    };
    Append(1);
    Inkvane context(nullptr, {0, 0, kTreeWidth, 200});
    tree->UI_Draw(&context);
    // Gives the address of the recorded text, or null when the record is not exactly one row with
    // one item in column 2. The address stays good after the local list is gone, because it
    // belongs to the node and not to the record.
    const auto recorded = [this]() -> const UString* {
        const auto shown = tree->ShownRows();
        if (shown.size() != 1 || shown[0].cells[2].size() != 1) return nullptr;
        return shown[0].cells[2][0].text;
    };

    const UString* first = recorded();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->size(), std::size_t{1} << 20);
    tree->UI_Draw(&context);
    EXPECT_EQ(recorded(), first);  // the node's own text each time, not an equal copy
    const UString* aside = nullptr;
    tree->ShowRow(0, nullptr, [&](const host::ShownRow& row) { aside = row.cells[2][0].text; });
    EXPECT_EQ(aside, first);

    // The module empties the cell and lets the node go before the next paint.
    const auto cell = TreeProbe::RowAt(*tree, 0)->GetCellView(2);
    // Emptying the cell and dropping the test's own pointer lets the node go. The record of the
    // last paint still has its row and item, but the item gives a null text and an empty string,
    // so a reader has to allow for null.
    cell->ChildRemoveAll();
    text.reset();
    const auto shown = tree->ShownRows();
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(shown[0].cells[2].size(), 1u);
    EXPECT_EQ(shown[0].cells[2][0].text, nullptr);
    EXPECT_EQ(shown[0].cells[2][0].TextUTF8(), "");
}

TEST_F(UI_MultiColumnTreeTest, DrawsHeaderRowsAndCellsClippedToTheTree) {
    boost::intrusive_ptr<UI_Container> root(new UI_Container());
    // The tree sits at 10, 30 in its parent, so a coordinate not moved by the tree's origin would
    // show up in the checks below.
    tree->UI_SetLocalRectF({10, 30, 10 + kTreeWidth, 30 + kHeaderHeight + kRowHeight * 2.5f});
    root->ChildPushBack(tree);
    for (int k = 0; k < 3; ++k)
        header->SetColumnName(header->GetColumnAt(k), host::FromUTF8("C" + std::to_string(k)));
    Append(6);
    onVisible = [](const RowPtr& row) {
        boost::intrusive_ptr<UI_StaticText> text(new UI_StaticText());
        const auto cell = row->GetCellView(2);
        text->UI_SetLocalRectF(cell->UI_GetLocalRectF(false));
        text->SetValue(host::FromUTF8("row " + std::to_string(TreeProbe::RowIndex(*row))));
        text->UI_Show(true);
        cell->ChildPushBack(text);
    };
    tree_input::ClickRow(*tree, 1, kPlain);

    Inkvane context(nullptr, {0, 0, 400, 300});
    root->UI_Draw(&context);

    const RectF treeRect{10, 30, 10 + kTreeWidth, 30 + kHeaderHeight + kRowHeight * 2.5f};
    std::vector<std::string> texts;
    bool highlighted = false;
    for (const auto& op : context.Ops()) {
        // Intersecting a clip with the tree's rectangle changes nothing exactly when the clip lies
        // inside it. This holds for each recorded operation, so nothing can be drawn over the
        // tree's neighbours.
        EXPECT_EQ(op.clip.Intersect(treeRect), op.clip);
        if (const auto* text = std::get_if<host::TextOp>(&op.op)) {
            const std::string value = host::ToUTF8(text->text);
            texts.push_back(value);
            if (value == "row 2") {
                // The partly shown third row is cut at the tree's bottom edge.
                EXPECT_EQ(op.clip,
                          (RectF{150, 30 + kHeaderHeight + 2 * kRowHeight, 250, treeRect.bottom}));
            }
        } else if (const auto* fill = std::get_if<host::FillRectOp>(&op.op)) {
            // The highlight ends at 250, the right edge of the columns, and not at the tree's
            // edge: six rows do not fit, so the vertical bar takes the rest.
            if (fill->rect == RectF{10, 30 + kHeaderHeight + kRowHeight, 250,
                                    30 + kHeaderHeight + 2 * kRowHeight}) {
                highlighted = true;
            }
        }
    }
    // Rows come before the labels: the header is drawn last, over whatever rows lie beneath it.
    EXPECT_EQ(texts, (std::vector<std::string>{"row 0", "row 1", "row 2", "C0", "C1", "C2"}));
    EXPECT_TRUE(highlighted);
    // The first label keeps clear of the tree's left edge.
    for (const auto& op : context.Ops()) {
        const auto* text = std::get_if<host::TextOp>(&op.op);
        if (text && host::ToUTF8(text->text) == "C0") {
            EXPECT_GE(text->origin.x, 10 + 2);
        }
    }

    // Later paints read the current widths.
    header->SetColumnWidth(header->GetColumnAt(0), 70);
    // Without this the first paint's "C1", placed by the old width, would be among the operations
    // searched below. At the new width column 1 starts at 10 + 70.
    context.ClearOps();
    root->UI_Draw(&context);
    bool movedText = false;
    for (const auto& op : context.Ops()) {
        const auto* text = std::get_if<host::TextOp>(&op.op);
        if (text && host::ToUTF8(text->text) == "C1") movedText = text->origin.x >= 10 + 70;
    }
    EXPECT_TRUE(movedText);
}

// Rows share a few blocks, take cells only in view, and once the rows have been removed the next
// ones fill the same blocks, allocating nothing, in row order.
TEST_F(UI_MultiColumnTreeTest, RowsAreSmallInRowOrderAndHaveCellsOnlyInView) {
    constexpr std::size_t kManyRows = 100000;
    const auto inRowOrder = [this] {
        // Compares the addresses of the rows, which should rise with their index. std::less is
        // used because it orders pointers into different blocks, for which the plain < operator
        // gives no guaranteed result.
        return std::is_sorted(rows.begin(), rows.end(), [](const RowPtr& a, const RowPtr& b) {
            return std::less<>()(a.get(), b.get());
        });
    };
    const auto before = host::AllocatorControl::Stats();
    Append(kManyRows);
    const auto filled = host::AllocatorControl::Stats();
    // Fewer than 32 new blocks for 100000 rows means that rows are not allocated one by one, and
    // 128 bytes a row caps the total at 12.8 million bytes.
    EXPECT_LT(filled.liveBlocks - before.liveBlocks, 32);
    EXPECT_LE(filled.liveBytes - before.liveBytes, static_cast<std::int64_t>(128 * kManyRows));

    for (int rebuild = 0; rebuild < 2; ++rebuild) {
        // The owner's pointers go first. A row still held when the tree removes its rows keeps its
        // storage, and the refill would then have to allocate.
        rows.clear();
        tree->RemoveAllRows(false);
        const auto removed = host::AllocatorControl::Stats();
        Append(kManyRows);
        const auto refilled = host::AllocatorControl::Stats();
        EXPECT_EQ(refilled.allocations, removed.allocations);
        EXPECT_EQ(refilled.liveBlocks, filled.liveBlocks);
        EXPECT_TRUE(inRowOrder());
    }

    tree->UI_Layout();
    EXPECT_EQ(Reported(), "0 1 2 3 4");
    // The last row is asked for at the top, but the position is held at 100000 - 5 = 99995, so the
    // final five rows come into view and row 0 loses its cells.
    tree_input::ScrollToRow(*tree, kManyRows - 1);
    EXPECT_EQ(Reported(), "99995 99996 99997 99998 99999");
    EXPECT_EQ(rows[0]->GetCellView(0), nullptr);
}

// A row the owner keeps past RemoveAllRows keeps its storage, which goes with the row.
TEST_F(UI_MultiColumnTreeTest, RowKeptPastRemovalKeepsItsStorageUntilReleased) {
    Append(3);
    RowPtr kept = rows[1];
    rows.clear();
    tree->RemoveAllRows(false);
    // A second round of rows comes and goes while the kept row is held; its storage must not be
    // handed to any of them, and it still answers as a removed row.
    Append(3);
    rows.clear();
    tree->RemoveAllRows(false);
    EXPECT_EQ(TreeProbe::RowIndex(*kept), -1);
    EXPECT_EQ(kept->GetCellView(0), nullptr);
    const auto held = host::AllocatorControl::Stats();
    kept.reset();
    // Exactly one block goes with the kept row, so by then nothing else was living in its storage.
    EXPECT_EQ(host::AllocatorControl::Stats().liveBlocks, held.liveBlocks - 1);
}

// Rows kept past a removal take their blocks with them, so the next rows fill the blocks left in
// another order and in new ones; every row is still found by its index and knows it.
TEST_F(UI_MultiColumnTreeTest, RowsAreFoundByIndexAcrossReusedBlocks) {
    Append(1000);
    // Copies of three pointers are taken before the list is cleared, so these rows outlive the
    // removal and their blocks are not free for the next 3000.
    const std::vector<RowPtr> kept{rows[100], rows[500], rows[999]};
    rows.clear();
    tree->RemoveAllRows(false);
    constexpr std::size_t kRows = 3000;
    Append(kRows);

    std::size_t misplaced = 0;
    for (std::size_t i = 0; i < kRows; ++i) {
        const RowPtr row = TreeProbe::RowAt(*tree, i);
        // Checks both directions: looking up index i gives the row returned by append number i,
        // and that row answers i. Misses are counted so that a broken lookup prints one failure
        // and not thousands.
        if (row != rows[i] || TreeProbe::RowIndex(*row) != static_cast<long>(i)) ++misplaced;
    }
    EXPECT_EQ(misplaced, 0u);
    EXPECT_EQ(TreeProbe::RowAt(*tree, kRows), nullptr);
    for (const RowPtr& row : kept) {
        EXPECT_EQ(TreeProbe::RowIndex(*row), -1);
        EXPECT_FALSE(tree->IsRowVisible(row));
    }

    // A selection across several blocks, and rows in view from the far end.
    tree_input::ClickRow(*tree, 10, kPlain);
    tree_input::ClickRow(*tree, 2990, kShift);
    UI_MultiColumnTree::RowList selectedRows;
    tree->GetSelectedRows(selectedRows);
    // Both ends of the range are included: 2990 - 10 + 1 = 2981. Row 1500 is tested from the
    // middle and row 2991 as the first one outside.
    ASSERT_EQ(selectedRows.size(), 2981u);
    EXPECT_EQ(TreeProbe::RowIndex(*selectedRows.front()), 10);
    EXPECT_EQ(TreeProbe::RowIndex(*selectedRows.back()), 2990);
    EXPECT_TRUE(TreeProbe::IsSelected(*rows[1500]));
    EXPECT_FALSE(TreeProbe::IsSelected(*rows[2991]));
    tree_input::ScrollToRow(*tree, kRows - kRowsInView);
    EXPECT_EQ(Reported(), "2995 2996 2997 2998 2999");
    EXPECT_TRUE(tree->IsRowVisible(rows[2999]));

    // Another tree's row is never this tree's, whatever its index.
    boost::intrusive_ptr<UI_MultiColumnTree> other(new UI_MultiColumnTree(3, kRowHeight));
    other->UI_SetLocalRectF({0, 0, kTreeWidth, kRowHeight * kRowsInView});
    other->UI_Show(true);
    const RowPtr foreign = other->CreateAndAppendRow(nullptr, false, true);
    other->UI_Layout();
    EXPECT_TRUE(other->IsRowVisible(foreign));
    EXPECT_FALSE(tree->IsRowVisible(foreign));
}

// Asked for its spare memory, a tree frees the empty blocks after its rows and keeps the rest: an
// emptied tree holds no block at all, a tree with rows still finds each one, and both grow again.
TEST_F(UI_MultiColumnTreeTest, SpareRowBlocksGoWhenTheHostAsksForThem) {
    const auto empty = host::AllocatorControl::Stats();
    Append(5000);
    rows.clear();
    tree->RemoveAllRows(false);
    const auto kept = host::AllocatorControl::Stats();
    EXPECT_GT(kept.liveBlocks, empty.liveBlocks);
    host::ReleaseSpareMemory();
    // The figures return to those of a tree that never had a row, so the list of blocks is given
    // back as well as the blocks.
    EXPECT_EQ(host::AllocatorControl::Stats().liveBlocks, empty.liveBlocks);
    EXPECT_EQ(host::AllocatorControl::Stats().liveBytes, empty.liveBytes);

    Append(5000);
    rows.clear();
    tree->RemoveAllRows(false);
    // A hundred rows need a small part of the room left by 5000. The release has to free the
    // blocks past them without touching those in use, and appending 2000 more then has to carry on
    // from row 100.
    Append(100);
    host::ReleaseSpareMemory();
    const auto few = host::AllocatorControl::Stats();
    EXPECT_LT(few.liveBytes, kept.liveBytes);
    Append(2000);
    std::size_t misplaced = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const RowPtr row = TreeProbe::RowAt(*tree, i);
        if (row != rows[i] || TreeProbe::RowIndex(*row) != static_cast<long>(i)) ++misplaced;
    }
    EXPECT_EQ(misplaced, 0u);
    EXPECT_EQ(TreeProbe::RowAt(*tree, rows.size()), nullptr);
}

// A failed allocation while the rows grow into a new block leaves the rows as they were.
TEST_F(UI_MultiColumnTreeTest, ARowThatCannotBePlacedChangesNothing) {
    // Fills the first block to its last place, so the next append cannot do without new memory.
    Append(64);
    // Past the first block a new one is needed, and room in the list of blocks; either may fail.
    for (const std::uint64_t nth : {1, 2}) {
        SCOPED_TRACE(nth);
        const std::uint64_t injected = host::AllocatorControl::FailuresInjected();
        host::AllocatorControl::FailAllocation(nth, true);
        EXPECT_THROW(tree->CreateAndAppendRow(nullptr, false, true), std::bad_alloc);
        host::AllocatorControl::ClearFailure();
        // Shows that the exception came from the injected failure and not from some other
        // shortage.
        EXPECT_EQ(host::AllocatorControl::FailuresInjected(), injected + 1);
        EXPECT_EQ(TreeProbe::RowCount(*tree), 64u);
    }
    Append(1);
    // Index 64 follows 63 directly: the two failed attempts used up no place and left no half-made
    // row behind.
    EXPECT_EQ(TreeProbe::RowIndex(*rows.back()), 64);
    EXPECT_EQ(TreeProbe::RowAt(*tree, 63), rows[63]);
}

TEST_F(UI_MultiColumnTreeTest, AppendingIsRecordedAndCanFail) {
    host::CallLog::Clear();
    host::CallLog::StartRecording();
    Append(2);
    host::CallLog::StopRecording();
    // The calls are copied out before the log is cleared for whatever uses it next.
    const auto calls = host::CallLog::Calls();
    host::CallLog::Clear();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].ToString(), "CreateAndAppendRow(tree=" + host::ObjectName(tree.get()) +
                                       ", parent=null, moreToCome=true, expanded=true)");

    host::CallLog::FailCall(1);
    EXPECT_THROW(tree->CreateAndAppendRow(nullptr, false, true), host::HostError);
    host::CallLog::ClearFailure();
    EXPECT_EQ(TreeProbe::RowCount(*tree), 2u);
    // A row given as parent is refused with the same error type, while null is what the fixture
    // passes for each row it adds.
    EXPECT_THROW(tree->CreateAndAppendRow(rows[0], false, true), host::HostError);
}

}  // namespace

// Bars appear only when needed; each takes its thickness from the rows' viewport, and a vertical
// bar can bring a horizontal one by narrowing the viewport below the columns' width.
TEST_F(UI_MultiColumnTreeTest, ScrollbarsAppearWhenRowsOrColumnsDoNotFit) {
    constexpr float kBar = UI_MultiColumnTree::kScrollbarThickness;
    struct Case {
        std::size_t rowCount;
        float width;
        bool vertical, horizontal;
        std::size_t fullRows;  // whole rows the viewport shows
    };
    // The bar is 12 units thick. Six rows at width 240 need a vertical bar, which leaves 228 for
    // 240 units of columns, so a horizontal bar follows and 90 - 12 = 78 units hold four whole
    // rows. Five rows at width 200 go the other way round: the horizontal bar comes first, and the
    // fifth row then no longer fits. Four rows still fit in 78, so they need no vertical bar.
    const Case cases[] = {
        {5, 240, false, false, 5}, {6, 240, true, true, 4},  {6, kTreeWidth, true, false, 5},
        {5, 200, true, true, 4},   {0, 200, false, true, 4}, {4, 200, false, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rowCount) + " rows, width " + std::to_string(c.width));
        tree->RemoveAllRows(false);
        tree->UI_SetLocalRectF({0, 0, c.width, kHeaderHeight + kRowHeight * kRowsInView});
        Append(c.rowCount);
        tree->UI_Layout();
        const auto bars = TreeProbe::Scrollbars(*tree);
        EXPECT_EQ(bars.vertical, c.vertical);
        EXPECT_EQ(bars.horizontal, c.horizontal);
        const RectF view = TreeProbe::Viewport(*tree);
        EXPECT_EQ(view.right, c.width - (c.vertical ? kBar : 0));
        // The cast drops the fraction: 78 / 18 is about 4.3, which counts as four whole rows.
        EXPECT_EQ(static_cast<std::size_t>(view.Height() / kRowHeight), c.fullRows);
    }
}

TEST_F(UI_MultiColumnTreeTest, ThumbsFollowAndDriveTheScrollPosition) {
    tree->UI_SetLocalRectF({0, 0, 200, kHeaderHeight + kRowHeight * kRowsInView});
    Append(40);
    tree->UI_Layout();
    auto bars = TreeProbe::Scrollbars(*tree);
    ASSERT_TRUE(bars.vertical && bars.horizontal);
    EXPECT_EQ(bars.verticalThumb.top, bars.verticalTrack.top);
    // The distance the thumb can travel: its top cannot go further than the track's height less
    // its own.
    const float verticalRoom = bars.verticalTrack.Height() - bars.verticalThumb.Height();

    // Dragged to the end of its track, the thumb shows the last rows; halfway, the middle.
    tree_input::DragThumbTo(*tree, true, bars.verticalTrack.bottom);
    const std::size_t maxTop = TreeProbe::TopRow(*tree);
    EXPECT_EQ(maxTop, 40u - 4u);  // four whole rows fit above the horizontal bar
    // The earlier value is a snapshot, so the thumb's new place has to be read again.
    bars = TreeProbe::Scrollbars(*tree);
    EXPECT_FLOAT_EQ(bars.verticalThumb.bottom, bars.verticalTrack.bottom);
    tree_input::DragThumbTo(*tree, true, bars.verticalTrack.top + verticalRoom / 2);
    // Half of 36 is 18; the tolerance allows for rounding the thumb's place to a whole row.
    EXPECT_NEAR(static_cast<double>(TreeProbe::TopRow(*tree)), maxTop / 2.0, 0.5);

    // Sideways the columns scroll under the header and the rows, up to their right end.
    const float columnsWidth = 240;
    const float viewWidth = TreeProbe::Viewport(*tree).Width();
    tree_input::DragThumbTo(*tree, false, bars.horizontalTrack.right);
    // The view is 200 - 12 = 188 wide, so the columns can move 240 - 188 = 52 units before their
    // right edge is reached.
    EXPECT_FLOAT_EQ(TreeProbe::ScrollX(*tree), columnsWidth - viewWidth);
    tree_input::ScrollXBy(*tree, -1000);
    EXPECT_EQ(TreeProbe::ScrollX(*tree), 0);
    tree_input::ScrollXBy(*tree, 25);
    tree->UI_Layout();
    const auto [first, last] = TreeProbe::VisibleRange(*tree);
    ASSERT_LT(first, last);
    // Column 1 starts at 40 and is moved left by 25, so its cell lies at 15. A row in view is used
    // because other rows have no cells to ask.
    EXPECT_EQ(rows[first]->GetCellView(1)->UI_GetLocalRectF(true).left,
              UI_MultiColumnTree::kFirstColumnWidth - 25);
}

TEST_F(UI_MultiColumnTreeTest, PointsFindRowsOnlyInTheRowsViewport) {
    Append(8);
    tree_input::ScrollToRow(*tree, 2);
    struct Case {
        PointT<float> point;
        long row;
    };
    // Row 2 is at the top. A point 39 units below the header is in the third row shown, 39 / 18
    // rounded down to 2, which is row 2 + 2 = 4. The header, the bar and the space outside the
    // tree give -1.
    const Case cases[] = {
        {{5, kHeaderHeight / 2}, -1},  // the header
        {{5, kHeaderHeight + 1}, 2},   // the top row in view
        {{5, kHeaderHeight + kRowHeight * 2 + 3}, 4},
        {{kTreeWidth - 3, kHeaderHeight + 1}, -1},                // the vertical bar
        {{5, kHeaderHeight + kRowHeight * kRowsInView + 5}, -1},  // below the tree
    };
    for (const Case& c : cases) EXPECT_EQ(TreeProbe::RowAtPoint(*tree, c.point), c.row);
    EXPECT_EQ(TreeProbe::RowRect(*tree, 3), (RectF{0, kHeaderHeight + kRowHeight, kTreeWidth - 12,
                                                   kHeaderHeight + 2 * kRowHeight}));

    // Below the last row there is room when the rows do not fill the view.
    tree->RemoveAllRows(false);
    Append(2);
    tree->UI_Layout();
    // The point is 54 units down, where a fourth row would be, yet the answer is 2, the row count,
    // and not 3. Room below the rows is thus told apart from -1, which means outside the rows'
    // viewport.
    EXPECT_EQ(TreeProbe::RowAtPoint(*tree, {5, kHeaderHeight + kRowHeight * 3}), 2);
}

// A rebuild keeps the scroll position; a view showing the last row keeps showing the last row,
// as a log view does, and one scrolled away from it stays where it was.
TEST_F(UI_MultiColumnTreeTest, RebuildsKeepThePositionAndFollowTheEnd) {
    // Replaces all rows with count new ones and gives the top row once the layout has settled the
    // scroll position for them.
    const auto rebuild = [this](std::size_t count) {
        rows.clear();
        tree->RemoveAllRows(false);
        Append(count);
        tree->UI_Layout();
        return TreeProbe::TopRow(*tree);
    };
    Append(20);
    tree_input::ScrollToRow(*tree, 7);
    // Rows 7 to 11 of 20 were in view, not the last one, so the position stays at 7. After the
    // scroll to the end the top is 30 - 5 = 25, and from then on each rebuild shows the new end:
    // 40 - 5 = 35, then 36.
    EXPECT_EQ(rebuild(30), 7u);
    tree_input::ScrollBy(*tree, 1000);
    EXPECT_EQ(rebuild(40), 35u);
    EXPECT_EQ(rebuild(41), 36u);
    tree_input::ScrollBy(*tree, -1);
    // One row up from the end, rows 35 to 39 of 41 are shown and the last is not, so following
    // stops and 35 is kept.
    EXPECT_EQ(rebuild(50), 35u);
    // Fewer rows than the kept position clamps it, and the view is at the end again.
    EXPECT_EQ(rebuild(10), 5u);
    EXPECT_EQ(rebuild(12), 7u);
    // Rows that fit the view are at its end too.
    EXPECT_EQ(rebuild(3), 0u);
    EXPECT_EQ(rebuild(9), 4u);
}

TEST_F(UI_MultiColumnTreeTest, KeysMoveTheSelectionAndKeepItInView) {
    using Move = UI_MultiColumnTree::Move;
    Append(20);
    tree->UI_Layout();
    struct Step {
        Move move;
        bool extend;
        const char* selected;
        std::size_t top;
    };
    // The steps build on one another. A page is five rows: extending from row 2 reaches 7 with the
    // anchor still at 1, and the top becomes 3 so that row 7 just comes into view. End makes 19
    // the anchor, so Home with extend selects all twenty. At row 0 a further Up changes nothing.
    // The position moves no further than needed to show the current row.
    const Step steps[] = {
        {Move::Down, false, "0", 0},  // no current row yet: the top row in view
        {Move::Down, false, "1", 0},
        {Move::Down, true, "1 2", 0},
        {Move::PageDown, true, "1 2 3 4 5 6 7", 3},
        {Move::Up, false, "6", 3},
        {Move::End, false, "19", 15},
        {Move::Home, true, "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19", 0},
        {Move::PageDown, false, "5", 1},
        {Move::PageUp, false, "0", 0},
        {Move::Up, false, "0", 0},
    };
    for (const Step& step : steps) {
        tree_input::MoveCursor(*tree, step.move, step.extend);
        EXPECT_EQ(Selected(), step.selected);
        EXPECT_EQ(TreeProbe::TopRow(*tree), step.top) << Selected();
    }

    // Enter is a double click on the current row while it is selected.
    int doubleClicked = -1;
    tree->SetRowDoubleClickedCallback(
        boost::make_shared<UI_MultiColumnTree::RowDoubleClickedCallback>(
            [&](const RowPtr& row, const PointT<float>&, Flags<unsigned char>, unsigned long) {
                doubleClicked = static_cast<int>(TreeProbe::RowIndex(*row));
            }));
    tree_input::Activate(*tree);
    EXPECT_EQ(doubleClicked, 0);
    doubleClicked = -1;
    // The control click takes row 0 out of the selection. It is the row last acted on, but no
    // longer selected, so Enter must not open it.
    tree_input::ClickRow(*tree, 0, kControl);
    tree_input::Activate(*tree);
    EXPECT_EQ(doubleClicked, -1);
    // After a rebuild no row is current, and Enter does nothing.
    tree->RemoveAllRows(false);
    Append(3);
    tree_input::Activate(*tree);
    EXPECT_EQ(doubleClicked, -1);
}

// A text cut by its column ends in an ellipsis, and a column's label starts where its texts do.
TEST_F(UI_MultiColumnTreeTest, CutTextsEndInAnEllipsisUnderTheirLabel) {
    header->SetColumnName(header->GetColumnAt(1), host::FromUTF8("Time"));
    Append(1);
    onVisible = [](const RowPtr& row) {
        const auto cell = row->GetCellView(1);
        boost::intrusive_ptr<UI_StaticText> text(new UI_StaticText());
        text->UI_SetLocalRectF(cell->UI_GetLocalRectF(false));
        text->SetValue(host::FromUTF8("a text far wider than its column of a hundred units"));
        text->UI_Show(true);
        cell->ChildPushBack(text);
    };
    Inkvane context(nullptr, {0, 0, 400, 300});
    tree->UI_Draw(&context);
    // Addresses of recorded operations, kept past the loop: the context must not be painted into
    // or cleared before the last check.
    std::vector<const host::TextOp*> texts;
    for (const auto& op : context.Ops()) {
        if (const auto* text = std::get_if<host::TextOp>(&op.op)) texts.push_back(text);
    }
    // Two texts in all, the cell's and then the label's, as rows are drawn before the header. The
    // two columns without a name add no text of their own.
    ASSERT_EQ(texts.size(), 2u);
    const host::TextOp& cell = *texts[0];
    const host::TextOp& label = *texts[1];
    EXPECT_EQ(host::ToUTF8(label.text), "Time");
    EXPECT_EQ(cell.text.back(), u'\u2026');
    // rfind from position 0 tests for a prefix: the start of the text is kept and the ellipsis
    // replaces its cut end.
    EXPECT_EQ(host::ToUTF8(cell.text).rfind("a text", 0), 0u);
    EXPECT_EQ(label.origin.x, cell.origin.x);
}

namespace {

// Presses made at places in the tree, as the frame hands them on, in the tree's coordinates.
TEST_F(UI_MultiColumnTreeTest, PressesAtPlacesSelectOpenAndPage) {
    using host::InputResult;
    using host::PointerEvent;
    Append(20);
    tree->UI_Layout();
    // Takes a place in the view, not a row index; the two agree while the tree is scrolled to the
    // top. The 2 units put the point inside the row and off its edge.
    const auto rowPoint = [](std::size_t inView) {
        return PointT<float>{5, kHeaderHeight + kRowHeight * static_cast<float>(inView) + 2};
    };
    EXPECT_EQ(tree->UI_Pointer(PointerEvent::Press({5, kHeaderHeight / 2}, kPlain)),
              InputResult::Ignored);
    EXPECT_EQ(tree->UI_Pointer(PointerEvent::Press(rowPoint(1), kPlain)), InputResult::Taken);
    tree->UI_Pointer(PointerEvent::Press(rowPoint(3), kShift));
    tree->UI_Pointer(PointerEvent::Press(rowPoint(2), kControl));
    // Row 1 alone, then 1 to 3 with shift, then row 2 taken out with control.
    EXPECT_EQ(Selected(), "1 3");
    // Motion and a release without a thumb held are not the tree's.
    EXPECT_EQ(tree->UI_Pointer(PointerEvent::Motion(rowPoint(4))), InputResult::Ignored);
    EXPECT_EQ(tree->UI_Pointer(PointerEvent::Release(rowPoint(4))), InputResult::Ignored);

    // The second press of a double click opens the row, telling where it was pressed.
    PointT<float> openedAt{-1, -1};
    long opened = -1;
    tree->SetRowDoubleClickedCallback(
        boost::make_shared<UI_MultiColumnTree::RowDoubleClickedCallback>(
            [&](const RowPtr& row, const PointT<float>& point, Flags<unsigned char>,
                unsigned long) {
                opened = TreeProbe::RowIndex(*row);
                openedAt = point;
            }));
    tree->UI_Pointer(PointerEvent::Press(rowPoint(4), kPlain, 2));
    EXPECT_EQ(opened, 4);
    EXPECT_EQ(openedAt.y, rowPoint(4).y);
    EXPECT_EQ(Selected(), "4");

    // The track pages towards the press; the thumb is held until the release.
    const auto bars = TreeProbe::Scrollbars(*tree);
    ASSERT_TRUE(bars.vertical);
    const float barX = (bars.verticalTrack.left + bars.verticalTrack.right) / 2;
    // A press on the track below the thumb moves on by one page, from top row 0 to 5.
    tree->UI_Pointer(PointerEvent::Press({barX, bars.verticalTrack.bottom - 1}, kPlain));
    EXPECT_EQ(TreeProbe::TopRow(*tree), kRowsInView);
    // Read afresh because paging moved the thumb; the old rectangle would put the press on the
    // bare track.
    const PointT<float> thumb{barX, TreeProbe::Scrollbars(*tree).verticalThumb.top + 1};
    EXPECT_EQ(tree->UI_Pointer(PointerEvent::Press(thumb, kPlain)), InputResult::Grab);
    // Fifty units past the track's end still gives the last position, 20 - 5 = 15, so the pointer
    // may leave the bar during a drag.
    EXPECT_EQ(tree->UI_Pointer(PointerEvent::Motion({barX, bars.verticalTrack.bottom + 50})),
              InputResult::Taken);
    EXPECT_EQ(TreeProbe::TopRow(*tree), 20 - kRowsInView);
    // The release carries a position too, and the tree follows it before letting the thumb go: the
    // top row returns to 0. The motion after it is ignored and moves nothing.
    EXPECT_EQ(tree->UI_Pointer(PointerEvent::Release({barX, bars.verticalTrack.top})),
              InputResult::Taken);
    EXPECT_EQ(TreeProbe::TopRow(*tree), 0u);
    EXPECT_EQ(tree->UI_Pointer(PointerEvent::Motion({barX, bars.verticalTrack.bottom})),
              InputResult::Ignored);
    EXPECT_EQ(TreeProbe::TopRow(*tree), 0u);
}

TEST_F(UI_MultiColumnTreeTest, WheelStepsScrollRowsAndColumnsAndEscapeClearsTheSelection) {
    using host::WheelEvent;
    // At 200 units the 240 units of columns do not fit, which gives the sideways steps below
    // somewhere to go.
    tree->UI_SetLocalRectF({0, 0, 200, kHeaderHeight + kRowHeight * kRowsInView});
    Append(40);
    tree->UI_Layout();
    tree->UI_Wheel(WheelEvent::Steps(0, 2, kPlain));
    EXPECT_EQ(TreeProbe::TopRow(*tree), 2 * WheelEvent::kRowsPerStep);
    // More steps back than were made forward, so the position is held at 0.
    tree->UI_Wheel(WheelEvent::Steps(0, -5, kPlain));
    EXPECT_EQ(TreeProbe::TopRow(*tree), 0u);
    // With shift a vertical step goes sideways.
    tree->UI_Wheel(WheelEvent::Steps(0, 1, kShift));
    EXPECT_EQ(TreeProbe::TopRow(*tree), 0u);
    EXPECT_FLOAT_EQ(TreeProbe::ScrollX(*tree), WheelEvent::kUnitsPerStep);
    tree->UI_Wheel(WheelEvent::Steps(-1, 0, kPlain));
    EXPECT_EQ(TreeProbe::ScrollX(*tree), 0);
    tree->UI_Wheel(WheelEvent::ByRows(7));
    EXPECT_EQ(TreeProbe::TopRow(*tree), 7u);

    const auto escape = [this] {
        return tree->UI_Key(host::KeyEvent{host::InputKey::Escape, kPlain});
    };
    // Rows 8 to 10 are selected in two clicks, and the reports are then dropped so that the one
    // made by Escape stands alone.
    tree_input::ClickRow(*tree, 8);
    tree_input::ClickRow(*tree, 10, kShift);
    selections.clear();
    EXPECT_EQ(escape(), host::InputResult::Taken);
    EXPECT_EQ(Selected(), "");
    EXPECT_EQ(selections, std::vector<std::string>{""});
    // With nothing selected the key is left for others to handle, and no second report of an empty
    // selection is made.
    EXPECT_EQ(escape(), host::InputResult::Ignored) << "nothing left to clear";
    EXPECT_EQ(selections.size(), 1u);
    // The anchor went with the selection: a shift-click starts afresh.
    tree_input::ClickRow(*tree, 12, kShift);
    EXPECT_EQ(Selected(), "12");
}

}  // namespace
