/*
 * Shows flat rows in columns and gives cells only to the rows in the viewport. Layout, painting
 * and scrolling all pass through Arrange, which clamps the scroll position, takes the cells from
 * rows that left, gives cells to rows that came in and then has the owner fill them through the
 * visibility callback. Pointer, wheel and key events end in a scroll or in Click, which changes
 * the selection and reports it. Callbacks and cell drawing may change the tree, so rows and
 * indices are checked again after them.
 */
#include "host/toolkit/UI_MultiColumnTree.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "host/core/CallLog.h"
#include "host/draw/Inkvane.h"
#include "host/toolkit/UI_StaticText.h"

namespace {

constexpr Color kTreeBackground{0xfa, 0xfa, 0xfa};
constexpr Color kSelectedRowBackground{0xb8, 0xd4, 0xf5};
constexpr Color kScrollbarTrack{0xe6, 0xe6, 0xe6};
constexpr Color kScrollbarThumb{0x9c, 0x9c, 0x9c};
// A text as wide as its column fits it; measuring may round a little either way.
constexpr float kFitTolerance = 0.5f;

std::string Name(const void* object) {
    return host::ObjectName(object);
}

}  // namespace

UI_MultiColumnTree::UI_MultiColumnTree(int columnCount, float rowHeight) : rowHeight(rowHeight) {
    host::RecordCall("UI_MultiColumnTree", [&] {
        return host::CallArgs{{"tree", Name(this)},
                              {"columns", std::int64_t{columnCount}},
                              {"rowHeight", double{rowHeight}}};
    });
    // Refused before the cast below, where -1 would turn into an enormous size to reserve.
    if (columnCount < 0) throw host::HostError("UI_MultiColumnTree: negative column count");
    columns.reserve(static_cast<std::size_t>(columnCount));
    for (int k = 0; k < columnCount; ++k)
        columns.emplace_back(k, k == 0 ? kFirstColumnWidth : kColumnWidth);
}

// Rows and header are counted and may outlive the tree, so the links from their cells and from the
// header back to it are cut here.
UI_MultiColumnTree::~UI_MultiColumnTree() {
    // The arena ends the rows only the tree holds; the owner's rows outlive it.
    for (std::size_t i = inView.begin; i < inView.end; ++i) LeaveView(rows[i]);
    if (header) {
        header->tree = nullptr;
        header->parent = nullptr;
    }
}

void UI_MultiColumnTree::Init(unsigned initFlags) {
    host::RecordCall("UI_MultiColumnTree::Init", [&] {
        return host::CallArgs{{"tree", Name(this)}, {"flags", std::int64_t{initFlags}}};
    });
    flags = initFlags;
}

UI_MultiColumnTree::RowPtr UI_MultiColumnTree::CreateAndAppendRow(const RowPtr& parentRow,
                                                                  bool moreToCome, bool expanded) {
    host::RecordCall("CreateAndAppendRow", [&] {
        return host::CallArgs{{"tree", Name(this)},
                              {"parent", Name(parentRow.get())},
                              {"moreToCome", moreToCome},
                              {"expanded", expanded}};
    });
    // A list is flat, so a row given as parent is refused rather than ignored.
    if (parentRow) throw host::HostError("CreateAndAppendRow: this tree has no nested rows");
    // The row gets its cells only when a later Arrange finds it in the viewport, so appending many
    // rows does not cost a layout for each.
    return RowPtr(&rows.Append(expanded));
}

// The selection and the rows in view are kept as indices, so both must be cleared while the rows
// still exist. An already empty list leaves followEnd alone, so removing twice does not forget
// that the view stood at its end. topRow is kept only until the next Arrange, which clamps it to
// the rows there are by then.
void UI_MultiColumnTree::RemoveAllRows(bool notify) {
    host::RecordCall("RemoveAllRows", [&] {
        return host::CallArgs{{"tree", Name(this)}, {"notify", notify}};
    });
    // Noted now, since ClearSelection empties the set that the report at the end depends on.
    const bool hadSelection = !selected.empty();
    ClearSelection();
    hasAnchor = false;
    hasCursor = false;
    for (std::size_t i = inView.begin; i < inView.end; ++i) LeaveView(rows[i]);
    inView = {};
    // The scroll position outlives the rows, so a rebuild leaves the view where it was; a view
    // at its last row stays at the last row of the rows that follow.
    if (!rows.Empty()) followEnd = topRow >= MaxTopRow();
    // The owner may still hold rows; they stay valid but belong to no tree. The others are
    // ended in bulk, and the arena keeps its room for the rows that follow.
    rows.Clear();
    // Reported last, when the tree is already empty and consistent, because the callback may start
    // to append new rows.
    if (notify && hadSelection) ReportSelection();
}

float UI_MultiColumnTree::GetRowHeight() const {
    host::RecordCall("GetRowHeight", [&] { return host::CallArgs{{"tree", Name(this)}}; });
    return rowHeight;
}

bool UI_MultiColumnTree::IsRowVisible(const RowPtr& row) const {
    host::RecordCall("IsRowVisible", [&] {
        return host::CallArgs{{"tree", Name(this)}, {"row", Name(row.get())}};
    });
    // Has comes before the flag, so a row this tree does not hold answers false. The flag itself
    // dates from the last Arrange.
    return row && rows.Has(*row) && row->inView;
}

void UI_MultiColumnTree::GetSelectedRows(RowList& list) const {
    host::RecordCall("GetSelectedRows", [&] { return host::CallArgs{{"tree", Name(this)}}; });
    // The rows are added to what the caller's list already holds; it is not emptied first.
    for (const std::size_t i : selected) list.push_back(RowPtr(&rows[i]));
}

boost::intrusive_ptr<UI_MultiColumnTreeHeaderRow> UI_MultiColumnTree::GetHeaderRow() const {
    host::RecordCall("GetHeaderRow", [&] { return host::CallArgs{{"tree", Name(this)}}; });
    return header;
}

void UI_MultiColumnTree::SetRowVisibilityChangedCallback(
    boost::shared_ptr<RowVisibilityChangedCallback> callback) {
    host::RecordCall("SetRowVisibilityChangedCallback", [&] {
        return host::CallArgs{{"tree", Name(this)}, {"set", callback && !callback->empty()}};
    });
    visibilityCallback = std::move(callback);
}

void UI_MultiColumnTree::SetRowsSelectionChangedCallback(
    boost::shared_ptr<RowsSelectionChangedCallback> callback) {
    host::RecordCall("SetRowsSelectionChangedCallback", [&] {
        return host::CallArgs{{"tree", Name(this)}, {"set", callback && !callback->empty()}};
    });
    selectionCallback = std::move(callback);
}

void UI_MultiColumnTree::SetRowDoubleClickedCallback(
    boost::shared_ptr<RowDoubleClickedCallback> callback) {
    host::RecordCall("SetRowDoubleClickedCallback", [&] {
        return host::CallArgs{{"tree", Name(this)}, {"set", callback && !callback->empty()}};
    });
    doubleClickCallback = std::move(callback);
}

void UI_MultiColumnTree::UI_Layout() {
    // Goes first, as it decides which rows have cells to lay out and where they lie.
    Arrange();
    if (header) header->UI_Layout();
    for (std::size_t i = inView.begin; i < inView.end; ++i) {
        const RowPtr row(&rows[i]);
        for (const auto& cell : row->cells) cell->UI_Layout();
    }
    UI_Container::UI_Layout();
}

void UI_MultiColumnTree::UI_Draw(Inkvane* context) const {
    // A paint shows the rows the viewport holds now, so it brings them into view first.
    const_cast<UI_MultiColumnTree*>(this)->Arrange();

    const RectF& placed = PlacedRect();
    const float width = Viewport().Width();
    context->FillRect({0, 0, placed.Width(), placed.Height()}, kTreeBackground);

    // Cells are drawn by the module's nodes, which may change the tree; draw from a snapshot.
    std::vector<RowPtr> shown;
    shown.reserve(inView.end - inView.begin);
    for (std::size_t i = inView.begin; i < inView.end; ++i) shown.emplace_back(&rows[i]);
    // Each paint replaces the record of what was shown, which ShownRows and ShowRow read back
    // later.
    shownRows.clear();
    context->Push(0, 0, Viewport());
    for (const RowPtr& row : shown) {
        // Drawing an earlier row may have removed this one or scrolled it out of view, and then it
        // has no cells to draw.
        if (!rows.Has(*row) || !row->inView) continue;
        // With a header of 24, rows of 20 and topRow 10, row 12 starts at 24 + 2 * 20 = 64.
        const float top =
            HeaderHeight() +
            static_cast<float>(UI_MultiColumnTreeRowArena::IndexOf(*row) - topRow) * rowHeight;
        // The highlight spans the viewport, not the columns, so it reaches the edge when the
        // columns are narrower and stays put when they scroll sideways.
        if (row->selected)
            context->FillRect({0, top, width, top + rowHeight}, kSelectedRowBackground);
        host::ShownRow drawn = DrawRow(*row, context);
        // A row that was removed by its own drawing is left out of the record, since its index no
        // longer means anything.
        if (rows.Has(*row)) shownRows.push_back(std::move(drawn));
    }
    context->Pop();

    if (header && header->shown) {
        const RectF& r = header->localRect;
        context->Push(r.left, r.top, r);
        header->UI_Draw(context);
        context->Pop();
    }

    // Worked out after the rows were drawn, so the bars fit the tree as that drawing left it.
    const Scrollbars bars = GetScrollbars();
    if (bars.vertical) {
        context->FillRect(bars.verticalTrack, kScrollbarTrack);
        context->FillRect(bars.verticalThumb, kScrollbarThumb);
    }
    if (bars.horizontal) {
        context->FillRect(bars.horizontalTrack, kScrollbarTrack);
        context->FillRect(bars.horizontalThumb, kScrollbarThumb);
    }
    // The square where the two tracks would meet belongs to neither, so it is filled on its own.
    if (bars.vertical && bars.horizontal) {
        context->FillRect({bars.verticalTrack.left, bars.horizontalTrack.top,
                           bars.verticalTrack.right, bars.horizontalTrack.bottom},
                          kScrollbarTrack);
    }
    DrawChildren(context);
}

// Draws the row's cells and notes for each child, hidden ones too, what kind of item it showed.
// Texts are only marked as such here; WithTexts looks them up when the record is read.
host::ShownRow UI_MultiColumnTree::DrawRow(const UI_MultiColumnTreeRow& row,
                                           Inkvane* context) const {
    host::ShownRow drawn;
    drawn.index = UI_MultiColumnTreeRowArena::IndexOf(row);
    drawn.selected = row.selected;
    // The record has a cell for each column even when the row has fewer, so a reader can index it
    // by column.
    drawn.cells.resize(columns.size());
    // Counted copies, because a module's drawing may scroll the row out of view, which empties
    // row.cells in the middle of the loop.
    const std::vector<boost::intrusive_ptr<UI_Container>> cells(row.cells.begin(), row.cells.end());
    for (std::size_t c = 0; c < cells.size() && c < drawn.cells.size(); ++c) {
        const UI_Container& cell = *cells[c];
        const RectF& r = cell.localRect;
        context->Push(r.left, r.top, r);
        // A child drawn by the module may change the cell; draw from a snapshot.
        const auto children = cell.GetChildren();
        for (const auto& child : children) {
            host::ShownItem item;
            item.node = child.get();
            if (dynamic_cast<const UI_StaticText*>(child.get()))
                item.kind = host::ShownItem::Kind::Text;
            if (child->shown) {
                // Operations from this position on come from this child: with 12 recorded before,
                // the search starts at 12. The first image with a decal settles the kind and ends
                // the search.
                const std::size_t before = context->Ops().size();
                const RectF& placed = child->localRect;
                context->Push(placed.left, placed.top, placed);
                child->UI_Draw(context);
                context->Pop();
                // Any other node is known by the decal it draws, if any.
                for (std::size_t k = before;
                     item.kind == host::ShownItem::Kind::Node && k < context->Ops().size(); ++k) {
                    const auto* image = std::get_if<host::ImageOp>(&context->Ops()[k].op);
                    if (image && image->image && image->decal) {
                        item.kind = host::ShownItem::Kind::Icon;
                        item.decal = image->decal;
                    }
                }
            }
            drawn.cells[c].push_back(std::move(item));
        }
        context->Pop();
    }
    return drawn;
}

// Works on a copy of the record, so the stored one never keeps pointers to texts. The noted node
// is only compared by address with the children the cell has now; the text is read through the
// child found there. A row that has left the view, or a node taken out of its cell, gives a null
// text.
host::ShownRow UI_MultiColumnTree::WithTexts(host::ShownRow shown) const {
    const UI_MultiColumnTreeRow* row = shown.index < rows.Size() ? &rows[shown.index] : nullptr;
    for (std::size_t c = 0; c < shown.cells.size(); ++c) {
        // A node is read only where it still is: one the module took out may be gone.
        const UI_Container* cell =
            row && row->inView && c < row->cells.size() ? row->cells[c].get() : nullptr;
        for (host::ShownItem& item : shown.cells[c]) {
            item.text = nullptr;
            if (item.kind != host::ShownItem::Kind::Text || !cell) continue;
            for (const auto& child : cell->GetChildren()) {
                if (child.get() != item.node) continue;
                // The cast holds because an item is marked as text only after a dynamic_cast of
                // its node to UI_StaticText succeeded.
                item.text = &static_cast<const UI_StaticText*>(child.get())->value;
                break;
            }
        }
    }
    return shown;
}

std::vector<host::ShownRow> UI_MultiColumnTree::ShownRows() const {
    std::vector<host::ShownRow> shown;
    shown.reserve(shownRows.size());
    for (const host::ShownRow& row : shownRows) shown.push_back(WithTexts(row));
    return shown;
}

// Hands read one record of the row, by the cheapest way there is: the last paint's record, a
// drawing of a row in view, or a row filled just for this. An index past the end, or a row its
// callback took away, gives a record without cells. The texts are valid only during read, as they
// belong to the nodes.
void UI_MultiColumnTree::ShowRow(std::size_t index, SupplierInterface* supplier,
                                 const std::function<void(const host::ShownRow&)>& read) {
    for (const host::ShownRow& row : shownRows) {
        if (row.index == index) return read(WithTexts(row));
    }
    host::ShownRow aside;
    aside.index = index;
    if (index >= rows.Size()) return read(aside);
    UI_MultiColumnTreeRow& row = rows[index];
    // The drawing goes to a context of its own and only the record of it is used, so nothing
    // appears on the screen.
    Inkvane scratch(supplier, {-1e6f, -1e6f, 1e6f, 1e6f});
    if (row.inView) return read(WithTexts(DrawRow(row, &scratch)));
    // Filled as a row coming into view is, drawn, and let go again.
    EnterView(row);
    // The row has no place in the viewport, so its cells are laid from zero, without header or
    // scrollX. The column widths are still real, since the owner may size what it puts in by them.
    float left = 0;
    for (std::size_t c = 0; c < row.cells.size(); ++c) {
        row.cells[c]->localRect = {left, 0, left + columns[c].width, rowHeight};
        left += columns[c].width;
    }
    // Keeps the row valid through the callback, which may remove it from the tree; the checks
    // after it still need the object.
    const RowPtr held(&row);
    const auto callback = visibilityCallback;
    if (callback && !callback->empty()) (*callback)(held);
    if (rows.Has(*held) && held->inView) {
        // Read while the cells are filled: their texts go with them.
        read(WithTexts(DrawRow(*held, &scratch)));
        // The row was never added to the inView range, and Arrange lets go only rows in that
        // range, so it has to be let go here.
        LeaveView(*held);
        return;
    }
    read(aside);
}

void UI_MultiColumnTree::SelectRow(std::size_t index, Flags<unsigned char> modifiers) {
    Click(index, modifiers);
}

// An index past the last row has no row to open and counts as a plain click below the rows.
void UI_MultiColumnTree::OpenRow(std::size_t index, PointT<float> point,
                                 Flags<unsigned char> modifiers) {
    if (index < rows.Size()) {
        DoubleClick(index, point, modifiers);
    } else {
        Click(index, modifiers);
    }
}

void UI_MultiColumnTree::AttachHeader(UI_MultiColumnTreeHeaderRow* newHeader) {
    // The old header is cut loose before the new one is linked; in this order attaching the same
    // header again leaves it linked.
    if (header) {
        header->tree = nullptr;
        header->parent = nullptr;
    }
    newHeader->tree = this;
    newHeader->parent = this;
    newHeader->shown = true;
    header = newHeader;
}

// Turns the caller's const pointer into the tree's own column by comparing addresses, so a copy of
// a column or one from another tree gives null.
UI_MultiColumnTreeColumn* UI_MultiColumnTree::ColumnOf(const UI_MultiColumnTreeColumn* column) {
    for (auto& c : columns) {
        if (&c == column) return &c;
    }
    return nullptr;
}

// Expects the column to have its new width already. A child that filled the old width grows with
// it: from 100 to 150, a child at 0 to 100 becomes 0 to 150, while one at 0 to 80 or 10 to 100
// stays. Only rows in view have cells to adjust; other rows meet the new width when they come in.
void UI_MultiColumnTree::ColumnWidthChanged(int column, float oldWidth) {
    const float newWidth = columns[static_cast<std::size_t>(column)].width;
    for (std::size_t i = inView.begin; i < inView.end; ++i) {
        const auto& cell = rows[i].cells[static_cast<std::size_t>(column)];
        for (const auto& child : cell->GetChildren()) {
            RectF& r = child->localRect;
            if (r.left == 0 && r.right == oldWidth) r.right = newWidth;
        }
    }
    PlaceCells();
}

float UI_MultiColumnTree::HeaderHeight() const noexcept {
    return header && header->shown ? UI_MultiColumnTreeHeaderRow::kDesiredHeight : 0.0f;
}

float UI_MultiColumnTree::ColumnsWidth() const noexcept {
    float width = 0;
    for (const auto& column : columns) width += column.width;
    return width;
}

std::pair<bool, bool> UI_MultiColumnTree::NeededBars() const noexcept {
    const RectF& placed = PlacedRect();
    // The smaller of the two is taken off, so a tree lower than its header has room 0 and not a
    // negative one.
    const float height = placed.Height() - std::min(HeaderHeight(), placed.Height());
    const float rowsHeight = static_cast<float>(rows.Size()) * rowHeight;
    const float columnsWidth = ColumnsWidth();
    // Each bar takes room from the other direction, so one bar can bring the other.
    bool vertical = false, horizontal = false;
    // Take a tree of 200 by 100 without header, bars 12 thick, rows 100 high in all and columns
    // 210 wide. The first pass finds only the horizontal bar; the second sees 100 > 88 and adds
    // the vertical one; the third confirms both.
    for (int pass = 0; pass < 3; ++pass) {
        vertical = rowsHeight > height - (horizontal ? kScrollbarThickness : 0.0f);
        horizontal =
            columnsWidth > placed.Width() - (vertical ? kScrollbarThickness : 0.0f) + kFitTolerance;
    }
    return {vertical, horizontal};
}

// The rows' area in the tree's coordinates, without header and bars. The limits keep it from
// turning inside out: a tree 30 high under a header of 40 gets top 30 and bottom 30, an empty
// area.
RectF UI_MultiColumnTree::Viewport() const noexcept {
    const RectF& placed = PlacedRect();
    const auto [vertical, horizontal] = NeededBars();
    const float top = std::min(HeaderHeight(), placed.Height());
    const float right = std::max(0.0f, placed.Width() - (vertical ? kScrollbarThickness : 0.0f));
    const float bottom = std::max(top, placed.Height() - (horizontal ? kScrollbarThickness : 0.0f));
    return {0, top, right, bottom};
}

float UI_MultiColumnTree::MaxScrollX() const noexcept {
    return std::max(0.0f, ColumnsWidth() - Viewport().Width());
}

std::size_t UI_MultiColumnTree::MaxTopRow() const noexcept {
    // The row count lies past any valid top row, so clamping it yields the greatest one.
    return ClampTopRow(rows.Size());
}

UI_MultiColumnTree::Scrollbars UI_MultiColumnTree::GetScrollbars() const noexcept {
    Scrollbars bars;
    const RectF view = Viewport();
    std::tie(bars.vertical, bars.horizontal) = NeededBars();
    // A thumb is as long as the part in view is of the whole, and no shorter than it can be
    // grabbed; it sits as far along as the view has scrolled.
    const auto thumb = [](float start, float length, float shown, float whole, float fraction) {
        // The outer limit wins over the minimum length, so on a very short track the thumb fills
        // the track and does not stick out of it.
        const float size =
            std::min(length, std::max(kMinimumThumbLength, length * std::min(1.0f, shown / whole)));
        // Only the part of the track the thumb leaves free is travelled: on a track of 200 a thumb
        // of 100 at fraction 0.5 starts 50 along, and at 1 it ends exactly at the track's end.
        const float from = start + (length - size) * std::clamp(fraction, 0.0f, 1.0f);
        return std::pair{from, from + size};
    };
    if (bars.vertical) {
        bars.verticalTrack = {view.right, view.top, view.right + kScrollbarThickness, view.bottom};
        const std::size_t maxTop = MaxTopRow();
        // A maxTop of 0 means there is nowhere to scroll, and the fraction is set to 0 rather than
        // dividing by it.
        const auto [from, to] =
            thumb(view.top, view.Height(), static_cast<float>(FullyVisibleRows()),
                  static_cast<float>(rows.Size()),
                  maxTop ? static_cast<float>(topRow) / static_cast<float>(maxTop) : 0.0f);
        bars.verticalThumb = {view.right + 2, from, view.right + kScrollbarThickness - 2, to};
    }
    if (bars.horizontal) {
        bars.horizontalTrack = {0, view.bottom, view.right, view.bottom + kScrollbarThickness};
        const float maxX = MaxScrollX();
        const auto [from, to] =
            thumb(0, view.Width(), view.Width(), ColumnsWidth(), maxX > 0 ? scrollX / maxX : 0);
        bars.horizontalThumb = {from, view.bottom + 2, to, view.bottom + kScrollbarThickness - 2};
    }
    return bars;
}

std::size_t UI_MultiColumnTree::FullyVisibleRows() const noexcept {
    if (rowHeight <= 0) return 0;
    return static_cast<std::size_t>(std::floor(Viewport().Height() / rowHeight));
}

// The last page is kept full: 100 rows with 5 fully visible stop at top row 95, and 3 rows stay at
// 0. Counting at least one visible row lets a viewport lower than a row still reach the last one.
std::size_t UI_MultiColumnTree::ClampTopRow(std::size_t top) const noexcept {
    const std::size_t full = std::max<std::size_t>(1, FullyVisibleRows());
    const std::size_t maxTop = rows.Size() > full ? rows.Size() - full : 0;
    return std::min(top, maxTop);
}

// Rounds up where FullyVisibleRows rounds down, so a row cut off at the bottom gets cells too: 105
// units of rows 20 high hold 5 full rows and show 6, from top row 10 the range 10 to 16. At the
// end of the list the range is cut to the rows there are.
UI_MultiColumnTree::RowRange UI_MultiColumnTree::RangeInViewport() const noexcept {
    const float height = Viewport().Height();
    if (height <= 0 || rowHeight <= 0 || topRow >= rows.Size()) return {topRow, topRow};
    const auto count = static_cast<std::size_t>(std::ceil(height / rowHeight));
    return {topRow, std::min(rows.Size(), topRow + count)};
}

// Brings scroll position, cells and their places into line with the present size and rows. It is
// cheap when nothing changed, since rows that stay in view keep their cells and are not reported
// again.
void UI_MultiColumnTree::Arrange() {
    if (header) header->localRect = {0, 0, PlacedRect().Width(), HeaderHeight()};
    // One past the last row is beyond the greatest top row, so the clamp below puts the view at
    // the end, however many rows have come.
    if (followEnd) topRow = rows.Size();
    topRow = ClampTopRow(topRow);
    scrollX = std::clamp(scrollX, 0.0f, MaxScrollX());
    const RowRange next = RangeInViewport();
    // The old range can still be used as indices, because rows are only appended or all cleared,
    // and clearing resets the range.
    for (std::size_t i = inView.begin; i < inView.end; ++i) {
        if (!next.Contains(i)) LeaveView(rows[i]);
    }
    std::vector<RowPtr> entered;
    for (std::size_t i = next.begin; i < next.end; ++i) {
        if (inView.Contains(i)) continue;
        EnterView(rows[i]);
        entered.emplace_back(&rows[i]);
    }
    // Set before any callback runs, since a callback may scroll and so enter Arrange again, which
    // must start from the new range.
    inView = next;
    PlaceCells();

    // The owner fills cells from here and may change the tree; each row is checked before.
    const auto callback = visibilityCallback;
    // The local copy keeps the callback alive if the owner sets another one from inside it. Only
    // rows coming into view are reported; leaving happens silently.
    if (!callback || callback->empty()) return;
    for (const RowPtr& row : entered) {
        if (rows.Has(*row) && row->inView) (*callback)(row);
    }
}

void UI_MultiColumnTree::PlaceCells() {
    const float headerHeight = HeaderHeight();
    for (std::size_t i = inView.begin; i < inView.end; ++i) {
        // The range starts at topRow after each Arrange, so this unsigned difference does not
        // wrap.
        const float top = headerHeight + static_cast<float>(i - topRow) * rowHeight;
        // With scrollX 30 and columns of 100 and 80, the cells lie at -30 to 70 and 70 to 150.
        float left = -scrollX;
        const auto& cells = rows[i].cells;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const float width = columns[c].width;
            cells[c]->localRect = {left, top, left + width, top + rowHeight};
            left += width;
        }
    }
}

// The cells are dropped with all their contents, so the owner has to fill new ones when the row
// comes back. Their parent is cleared first, as a module may still hold a cell. The row's
// selection is not touched.
void UI_MultiColumnTree::LeaveView(UI_MultiColumnTreeRow& row) {
    row.inView = false;
    for (const auto& cell : row.cells) cell->parent = nullptr;
    row.cells.clear();
}

// Gives the row one cell for each column, attached to the tree but not yet placed or filled: the
// caller sets the rectangles and runs the visibility callback.
void UI_MultiColumnTree::EnterView(UI_MultiColumnTreeRow& row) {
    row.cells.Fill(columns.size());
    for (const auto& cell : row.cells) {
        cell->parent = this;
        cell->shown = true;
    }
    row.inView = true;
}

// Arriving at the end makes the view follow it, and scrolling away stops that. With 100 rows and
// 10 fully visible, ScrollTo(95) stops at 90 and follows; after 20 more rows the next Arrange
// moves to 110.
void UI_MultiColumnTree::ScrollTo(std::size_t top) {
    topRow = ClampTopRow(top);
    followEnd = !rows.Empty() && topRow >= MaxTopRow();
    Arrange();
}

void UI_MultiColumnTree::ScrollRows(long count) {
    std::size_t top = topRow;
    if (count < 0) {
        const auto up = static_cast<std::size_t>(-count);
        // Compared before subtracting, since the unsigned top would wrap below 0. Going too far
        // down is left to the clamp in ScrollTo.
        top = up > top ? 0 : top - up;
    } else {
        top += static_cast<std::size_t>(count);
    }
    ScrollTo(top);
}

host::InputResult UI_MultiColumnTree::UI_Pointer(const host::PointerEvent& event) {
    using Kind = host::PointerEvent::Kind;
    if (event.kind == Kind::Press) {
        return PressAt(event);
    }
    // Motion and release matter only while a thumb is held, which PressAt starts by answering
    // Grab.
    if (drag == Drag::None) return host::InputResult::Ignored;
    if (drag == Drag::Vertical) {
        // The offset keeps the thumb under the pointer where it was grabbed: pressed at 46 on a
        // thumb starting at 40, the offset is 6, and moving to 76 puts its start at 70.
        DragThumbTo(true, event.point.y - dragOffset);
    } else {
        DragThumbTo(false, event.point.x - dragOffset);
    }
    // Cleared after the move above, so the release point still counts as the last position of the
    // drag.
    if (event.kind == Kind::Release) drag = Drag::None;
    return host::InputResult::Taken;
}

host::InputResult UI_MultiColumnTree::PressAt(const host::PointerEvent& event) {
    const PointT<float> point = event.point;
    const Scrollbars bars = GetScrollbars();
    // The bars are asked before the rows; a press on a thumb starts a drag, one elsewhere on the
    // track scrolls by a page.
    if (bars.vertical && bars.verticalTrack.Contains(point)) {
        if (bars.verticalThumb.Contains(point)) {
            drag = Drag::Vertical;
            dragOffset = point.y - bars.verticalThumb.top;
            return host::InputResult::Grab;
        }
        // A click on the track pages towards it.
        const auto page = rowHeight > 0 ? static_cast<long>(Viewport().Height() / rowHeight) : 0;
        ScrollRows(point.y < bars.verticalThumb.top ? -page : page);
        return host::InputResult::Taken;
    }
    if (bars.horizontal && bars.horizontalTrack.Contains(point)) {
        if (bars.horizontalThumb.Contains(point)) {
            drag = Drag::Horizontal;
            dragOffset = point.x - bars.horizontalThumb.left;
            return host::InputResult::Grab;
        }
        const float page = Viewport().Width();
        ScrollXTo(scrollX + (point.x < bars.horizontalThumb.left ? -page : page));
        return host::InputResult::Taken;
    }
    const long row = RowAtPoint(point);
    if (row < 0) return host::InputResult::Ignored;
    // The row may equal the row count, for a press in the space below the rows, which Click
    // handles.
    PressRow(static_cast<std::size_t>(row), point, event.modifiers, event.clickCount);
    return host::InputResult::Taken;
}

void UI_MultiColumnTree::PressRow(std::size_t index, PointT<float> point,
                                  Flags<unsigned char> modifiers, int clickCount) {
    // The first press of a double click has already come through as a click of its own. A count
    // above 2 opens the row again.
    if (clickCount >= 2 && index < rows.Size()) {
        DoubleClick(index, point, modifiers);
    } else {
        Click(index, modifiers);
    }
}

host::InputResult UI_MultiColumnTree::UI_Wheel(const host::WheelEvent& event) {
    if (event.exact) {
        // An event with units alone leaves the rows where they are; one with neither still passes
        // through ScrollTo and arranges the tree in place.
        if (event.rows != 0 || event.units == 0) ScrollRows(event.rows);
        if (event.units != 0) ScrollXTo(scrollX + event.units);
        return host::InputResult::Taken;
    }
    float dx = event.dx;
    float dy = event.dy;
    // Shift turns a vertical step sideways, but a wheel that already moves sideways keeps its
    // direction.
    if (event.modifiers.Has(kModifierShift) && dx == 0) std::swap(dx, dy);
    // One step is 3 rows; the cast cuts fractions, so half a step, 1.5 rows, moves 1.
    if (dy != 0) ScrollRows(static_cast<long>(dy * host::WheelEvent::kRowsPerStep));
    if (dx != 0) ScrollXTo(scrollX + dx * host::WheelEvent::kUnitsPerStep);
    return host::InputResult::Taken;
}

host::InputResult UI_MultiColumnTree::UI_Key(const host::KeyEvent& event) {
    using Key = host::InputKey;
    const bool extend = event.modifiers.Has(kModifierShift);
    switch (event.key) {
        case Key::Up:
            MoveCursor(Move::Up, extend);
            break;
        case Key::Down:
            MoveCursor(Move::Down, extend);
            break;
        case Key::PageUp:
            MoveCursor(Move::PageUp, extend);
            break;
        case Key::PageDown:
            MoveCursor(Move::PageDown, extend);
            break;
        case Key::Home:
            MoveCursor(Move::Home, extend);
            break;
        case Key::End:
            MoveCursor(Move::End, extend);
            break;
        case Key::Enter:
            ActivateCursor();
            break;
        case Key::Escape:
            // Without a selection Escape has nothing to do here and is reported as ignored. With
            // one, the cursor is kept, so the arrow keys go on from the same row.
            if (selected.empty()) return host::InputResult::Ignored;
            ClearSelection();
            hasAnchor = false;
            ReportSelection();
            break;
        default:
            return host::InputResult::Ignored;
    }
    return host::InputResult::Taken;
}

void UI_MultiColumnTree::ScrollXTo(float x) {
    scrollX = std::clamp(x, 0.0f, MaxScrollX());
    Arrange();
}

// The inverse of the thumb placement in GetScrollbars. On a track from 24 to 224 with a thumb of
// 50, position 99 is 75 of 150 free units, or 0.5; with a greatest top row of 90 that gives row
// 45. Rows scroll whole, so the thumb settles at the nearest one.
void UI_MultiColumnTree::DragThumbTo(bool vertical, float position) {
    const Scrollbars bars = GetScrollbars();
    if (vertical && bars.vertical) {
        const float room = bars.verticalTrack.Height() - bars.verticalThumb.Height();
        // A thumb as long as its track leaves no room, and the division is skipped.
        const float fraction =
            room > 0 ? std::clamp((position - bars.verticalTrack.top) / room, 0.0f, 1.0f) : 0.0f;
        ScrollTo(static_cast<std::size_t>(std::lround(fraction * static_cast<float>(MaxTopRow()))));
    } else if (!vertical && bars.horizontal) {
        const float room = bars.horizontalTrack.Width() - bars.horizontalThumb.Width();
        const float fraction =
            room > 0 ? std::clamp((position - bars.horizontalTrack.left) / room, 0.0f, 1.0f) : 0.0f;
        ScrollXTo(fraction * MaxScrollX());
    }
}

long UI_MultiColumnTree::RowAtPoint(PointT<float> point) const noexcept {
    const RectF view = Viewport();
    if (!view.Contains(point) || rowHeight <= 0) return -1;
    // With the view starting at 24, rows of 20 and topRow 10, a point at 70 is 46 down, offset 2,
    // so row 12. Past the last row the result is held at the row count.
    const auto offset = static_cast<std::size_t>((point.y - view.top) / rowHeight);
    return static_cast<long>(std::min(rows.Size(), topRow + offset));
}

RectF UI_MultiColumnTree::RowRect(std::size_t index) const noexcept {
    const RectF view = Viewport();
    // Converted before subtracting, since a row above the view has an index below topRow: row 8
    // under topRow 10 starts two row heights above the view.
    const float top =
        view.top + (static_cast<float>(index) - static_cast<float>(topRow)) * rowHeight;
    return {view.left, top, view.right, top + rowHeight};
}

void UI_MultiColumnTree::MoveCursor(Move move, bool extend) {
    if (rows.Empty()) return;
    const std::size_t last = rows.Size() - 1;
    const std::size_t page = std::max<std::size_t>(1, FullyVisibleRows());
    // Without a current row the first move lands on the top row in view.
    const std::size_t from = hasCursor ? cursor : std::min(topRow, last);
    std::size_t to = from;
    switch (move) {
        case Move::Up:
            // Without a cursor the starting row itself is taken and not stepped over.
            to = hasCursor && from > 0 ? from - 1 : from;
            break;
        case Move::Down:
            to = hasCursor ? std::min(last, from + 1) : from;
            break;
        case Move::PageUp:
            to = from > page ? from - page : 0;
            break;
        case Move::PageDown:
            to = std::min(last, from + page);
            break;
        case Move::Home:
            to = 0;
            break;
        case Move::End:
            to = last;
            break;
    }
    // Going through Click gives a key the same selection, anchor and report as a mouse click, with
    // Shift extending from the anchor.
    Click(to, extend ? Flags<unsigned char>(kModifierShift) : Flags<unsigned char>());
    // The selection callback may have replaced the rows.
    if (to >= rows.Size()) return;
    // Scrolls by no more than is needed: with topRow 20 and a page of 10, moving to row 30 makes
    // 21 the top row, so 30 is the last full one.
    if (to < topRow) {
        ScrollTo(to);
    } else if (to >= topRow + page) {
        ScrollTo(to + 1 - page);
    }
}

void UI_MultiColumnTree::ActivateCursor() {
    // The cursor can stand on an unselected row, after Escape or a Control click, and Enter then
    // opens nothing.
    if (!hasCursor || cursor >= rows.Size() || !rows[cursor].selected) return;
    // A key has no position, so the callback gets a default point. The click inside DoubleClick
    // first reduces the selection to this row.
    DoubleClick(cursor, PointT<float>{}, Flags<unsigned char>());
}

void UI_MultiColumnTree::Click(std::size_t index, Flags<unsigned char> modifiers) {
    // In a single-selection tree Shift and Control are ignored, and each click on a row selects
    // just that row.
    const bool multiple = (flags & kSingleSelection) == 0;
    const bool shift = multiple && modifiers.Has(kModifierShift);
    const bool control = multiple && modifiers.Has(kModifierControl);
    if (index < rows.Size()) {
        // A click below the rows leaves the cursor where it was.
        cursor = index;
        hasCursor = true;
    }
    if (index >= rows.Size()) {
        // A click below the last row clears the selection, unless it was meant to extend it.
        if (!shift && !control) {
            ClearSelection();
            hasAnchor = false;
        }
    } else if (shift) {
        const std::size_t from = hasAnchor ? anchor : index;
        // The anchor stays while the range is made anew: with anchor 3, Shift on row 7 selects 3
        // to 7, and then Shift on row 5 leaves 3 to 5. With Control held as well, the range is
        // added to what was selected.
        if (!control) ClearSelection();
        for (std::size_t i = std::min(from, index); i <= std::max(from, index); ++i)
            Select(i, true);
        if (!hasAnchor) anchor = index;
        hasAnchor = true;
    } else if (control) {
        Select(index, !rows[index].selected);
        // The toggled row becomes the anchor even if it was just deselected.
        anchor = index;
        hasAnchor = true;
    } else {
        ClearSelection();
        Select(index, true);
        anchor = index;
        hasAnchor = true;
    }
    // Every click is reported, also one that leaves the selection as it was.
    ReportSelection();
}

// The click comes first, so the owner hears of the selection before the row is opened.
void UI_MultiColumnTree::DoubleClick(std::size_t index, PointT<float> point,
                                     Flags<unsigned char> modifiers) {
    Click(index, modifiers);
    // The selection callback may have replaced the rows.
    if (index >= rows.Size()) return;
    const RowPtr row(&rows[index]);
    const auto callback = doubleClickCallback;
    constexpr unsigned long kClickCount = 2;
    if (callback && !callback->empty()) (*callback)(row, point, modifiers, kClickCount);
}

// The row's flag and the set of indices tell the same fact and have to change together. The index
// must be that of an existing row.
void UI_MultiColumnTree::Select(std::size_t index, bool select) {
    rows[index].selected = select;
    if (select) {
        selected.insert(index);
    } else {
        selected.erase(index);
    }
}

void UI_MultiColumnTree::ClearSelection() {
    // Visits just the selected rows, so its cost does not grow with the list. The indices must
    // still be valid, which is why it runs before rows are cleared.
    for (const std::size_t i : selected) rows[i].selected = false;
    selected.clear();
}

void UI_MultiColumnTree::ReportSelection() const {
    const auto callback = selectionCallback;
    if (!callback || callback->empty()) return;
    // The callback gets counted pointers in a list of its own, so it may clear the tree while it
    // reads them. Callers must therefore check an index again after reporting.
    RowList list;
    for (const std::size_t i : selected) list.push_back(RowPtr(&rows[i]));
    (*callback)(list);
}
