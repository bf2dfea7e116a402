#pragma once

#include <boost/function.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>
#include <cstddef>
#include <functional>
#include <list>
#include <set>
#include <utility>
#include <vector>

#include "host/core/HostApi.h"
#include "host/toolkit/ShownRow.h"
#include "host/toolkit/UI_Container.h"
#include "host/toolkit/UI_MultiColumnTreeHeaderRow.h"
#include "host/toolkit/UI_MultiColumnTreeRow.h"

class SupplierInterface;

// A list of rows in columns under a header, scrolled by whole rows. The tree fills nothing
// itself: it tells its owner when a row comes into view, hands out the row's empty cell views
// to fill, and drops them when the row leaves. Rows come into view when the tree lays out,
// paints or scrolls, never while they are being appended.
class HOST_API UI_MultiColumnTree : public UI_Container {
public:
    using RowPtr = boost::intrusive_ptr<UI_MultiColumnTreeRow>;
    using RowList = std::list<RowPtr>;
    using RowVisibilityChangedCallback = boost::function<void(const RowPtr&)>;
    using RowsSelectionChangedCallback = boost::function<void(const RowList&)>;
    using RowDoubleClickedCallback = boost::function<void(const RowPtr&, const PointT<float>&,
                                                          Flags<unsigned char>, unsigned long)>;

    // Init flag: a click always selects one row, whatever the modifiers.
    static constexpr unsigned kSingleSelection = 1;

    UI_MultiColumnTree(int columnCount, float rowHeight);

    static float GetDefaultRowHeight() noexcept { return 18.0f; }

    void Init(unsigned flags);

    // Appends a row at the end, empty and out of view until the next layout, paint or scroll.
    // moreToCome tells that the caller is appending a batch. This tree is flat: a parent row
    // is refused.
    RowPtr CreateAndAppendRow(const RowPtr& parent, bool moreToCome, bool expanded);
    // Drops every row and the selection; with notify the selection's end is reported.
    void RemoveAllRows(bool notify);

    float GetRowHeight() const;
    int GetColumnCount() const noexcept { return static_cast<int>(columns.size()); }
    // True while the row is in the viewport, from the moment the tree reported it.
    bool IsRowVisible(const RowPtr& row) const;
    // The selected rows, in row order, appended to rows.
    void GetSelectedRows(RowList& rows) const;
    boost::intrusive_ptr<UI_MultiColumnTreeHeaderRow> GetHeaderRow() const;

    void SetRowVisibilityChangedCallback(boost::shared_ptr<RowVisibilityChangedCallback> callback);
    void SetRowsSelectionChangedCallback(boost::shared_ptr<RowsSelectionChangedCallback> callback);
    void SetRowDoubleClickedCallback(boost::shared_ptr<RowDoubleClickedCallback> callback);

    // What the latest paint showed of the rows in view, top to bottom: what the outputs read.
    // Texts are those of the nodes that drew them, read where they are now; a text node that
    // has since left its cell reads as no text. The pointers hold until the tree next changes.
    std::vector<host::ShownRow> ShownRows() const;
    // Hands read what row index shows: as the latest paint showed it, or for a row that paint
    // did not show, as it shows when painted aside with its cells filled by the owner for the
    // call only, the tree not scrolled. supplier is the paint's; a row past the last shows
    // nothing.
    void ShowRow(std::size_t index, SupplierInterface* supplier,
                 const std::function<void(const host::ShownRow&)>& read);

    // The list's automation, what an assistive tool or a script does to it by row rather than
    // at a place: the focus stays where it is, and nothing scrolls but ScrollByRows.
    // As a click on row index with modifiers; past the last row it clears the selection.
    void SelectRow(std::size_t index, Flags<unsigned char> modifiers = {});
    // As a double click on row index at point, which opens it; past the last row, as SelectRow.
    void OpenRow(std::size_t index, PointT<float> point = {}, Flags<unsigned char> modifiers = {});
    // Scrolls by whole rows (negative is up), as far as the last row allows.
    void ScrollByRows(long count) { ScrollRows(count); }
    // Scrolls so that row index is at the top, as far as the last row allows.
    void ScrollToRow(std::size_t index) { ScrollTo(index); }

    // UI_NodeBase:
    void UI_Draw(Inkvane* context) const override;
    void UI_Layout() override;
    // The tree takes its own input: a click selects its row (Control toggles it, Shift extends
    // from the anchor, below the last row clears), a second click opens it, the scrollbars page
    // and drag, the wheel scrolls, and the keys move the current row (Shift extends), open it
    // (Enter) and clear the selection (Escape).
    bool UI_TakesInput() const override { return true; }
    host::InputResult UI_Pointer(const host::PointerEvent& event) override;
    host::InputResult UI_Wheel(const host::WheelEvent& event) override;
    host::InputResult UI_Key(const host::KeyEvent& event) override;

    static constexpr float kFirstColumnWidth = 40.0f;
    static constexpr float kColumnWidth = 100.0f;
    static constexpr float kScrollbarThickness = 12.0f;
    static constexpr float kMinimumThumbLength = 16.0f;

    // Where the scrollbars are, in the tree's coordinates. A bar is there while the rows do not
    // fit the height (vertical) or the columns the width (horizontal).
    struct Scrollbars {
        bool vertical = false;
        bool horizontal = false;
        RectF verticalTrack, verticalThumb;
        RectF horizontalTrack, horizontalThumb;
    };
    // The keyboard's moves through the rows.
    enum class Move { Up, Down, PageUp, PageDown, Home, End };

protected:
    ~UI_MultiColumnTree() override;

private:
    friend class UI_MultiColumnTreeHeaderRow;
    friend class host::TreeProbe;

    struct RowRange {
        std::size_t begin = 0;
        std::size_t end = 0;
        bool Contains(std::size_t i) const noexcept { return i >= begin && i < end; }
    };

    void AttachHeader(UI_MultiColumnTreeHeaderRow* newHeader);
    UI_MultiColumnTreeColumn* ColumnOf(const UI_MultiColumnTreeColumn* column);
    void ColumnWidthChanged(int column, float oldWidth);

    float HeaderHeight() const noexcept;
    float ColumnsWidth() const noexcept;
    // Which scrollbars the current rows and columns need.
    std::pair<bool, bool> NeededBars() const noexcept;
    RectF Viewport() const noexcept;
    Scrollbars GetScrollbars() const noexcept;
    float MaxScrollX() const noexcept;
    std::size_t MaxTopRow() const noexcept;
    std::size_t FullyVisibleRows() const noexcept;
    std::size_t ClampTopRow(std::size_t top) const noexcept;
    RowRange RangeInViewport() const noexcept;
    // Brings the viewport's rows into view and out of it, placing the header and cells, then
    // reports the rows that came into view.
    void Arrange();
    void PlaceCells();
    // Draws the row's cells, placed, into context and notes what each child of a cell showed.
    host::ShownRow DrawRow(const UI_MultiColumnTreeRow& row, Inkvane* context) const;
    // row with its texts pointing at its text nodes', those that left their cells reading as
    // none.
    host::ShownRow WithTexts(host::ShownRow row) const;
    void LeaveView(UI_MultiColumnTreeRow& row);
    void EnterView(UI_MultiColumnTreeRow& row);
    void ScrollTo(std::size_t top);
    // Scrolls by whole rows (negative is up), clamped so the last row can just be seen.
    void ScrollRows(long count);
    void ScrollXTo(float x);
    host::InputResult PressAt(const host::PointerEvent& event);
    void PressRow(std::size_t index, PointT<float> point, Flags<unsigned char> modifiers,
                  int clickCount);
    // Moves the thumb of one bar so that it starts at position (y for the vertical bar, x for
    // the horizontal one), scrolling to match.
    void DragThumbTo(bool vertical, float position);
    // The row under point, rows.size() for the empty space below the rows, or -1 outside the
    // rows' viewport (the header, a scrollbar, beyond the tree).
    long RowAtPoint(PointT<float> point) const noexcept;
    RectF RowRect(std::size_t index) const noexcept;
    void MoveCursor(Move move, bool extend);
    void ActivateCursor();

    void Click(std::size_t index, Flags<unsigned char> modifiers);
    void DoubleClick(std::size_t index, PointT<float> point, Flags<unsigned char> modifiers);
    void Select(std::size_t index, bool selected);
    void ClearSelection();
    void ReportSelection() const;

    float rowHeight;
    unsigned flags = 0;
    std::vector<UI_MultiColumnTreeColumn> columns;
    // The rows, and the tree's hold on them.
    UI_MultiColumnTreeRowArena rows;
    std::set<std::size_t> selected;
    std::size_t anchor = 0;
    bool hasAnchor = false;
    boost::intrusive_ptr<UI_MultiColumnTreeHeaderRow> header;
    boost::shared_ptr<RowVisibilityChangedCallback> visibilityCallback;
    boost::shared_ptr<RowsSelectionChangedCallback> selectionCallback;
    boost::shared_ptr<RowDoubleClickedCallback> doubleClickCallback;
    std::size_t topRow = 0;
    float scrollX = 0;
    // The row the keyboard moves from: the one last clicked or moved to.
    std::size_t cursor = 0;
    bool hasCursor = false;
    // Scrolled to the last row: the view stays at the end as rows are added, as a log view does.
    bool followEnd = false;
    RowRange inView;
    mutable std::vector<host::ShownRow> shownRows;
    // A scrollbar's thumb held by the pointer, and where along the thumb it was taken.
    enum class Drag { None, Vertical, Horizontal };
    Drag drag = Drag::None;
    float dragOffset = 0;
};
