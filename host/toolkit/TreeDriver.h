#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "host/core/HostApi.h"
#include "host/toolkit/UI_MultiColumnTree.h"

namespace host {

// The host's hand on a multi-column tree: the user's scrolling and clicks, and what the host
// program and tests read back. None of it is recorded as a module call.
class HOST_API TreeDriver {
public:
    // Scrolls by whole rows (negative is up), clamped so the last row can just be seen.
    static void ScrollBy(UI_MultiColumnTree& tree, long rows);
    // Puts row index at the top of the viewport, as far as the clamp allows.
    static void ScrollToRow(UI_MultiColumnTree& tree, std::size_t index);
    // A click on row index; Control toggles, Shift extends from the anchor. A row index past
    // the last row is a click below the rows.
    static void ClickRow(UI_MultiColumnTree& tree, std::size_t index,
                         Flags<unsigned char> modifiers);
    static void DoubleClickRow(UI_MultiColumnTree& tree, std::size_t index, PointT<float> point,
                               Flags<unsigned char> modifiers);
    // Scrolls sideways by view units (negative is left), clamped to the columns' width.
    static void ScrollXBy(UI_MultiColumnTree& tree, float dx);
    static float ScrollX(const UI_MultiColumnTree& tree) noexcept;
    static UI_MultiColumnTree::Scrollbars Scrollbars(const UI_MultiColumnTree& tree) noexcept;
    // Drags a scrollbar's thumb so that it starts at position along its track.
    static void DragThumbTo(UI_MultiColumnTree& tree, bool vertical, float position);
    // The row under a point in the tree's coordinates; RowCount for the space below the rows,
    // -1 for the header, a scrollbar or outside.
    static long RowAtPoint(const UI_MultiColumnTree& tree, PointT<float> point) noexcept;
    // A row's whole rectangle in the tree's coordinates, as wide as the rows' viewport.
    static RectF RowRect(const UI_MultiColumnTree& tree, std::size_t index) noexcept;
    // The keyboard: moves the current row, selecting it (with extend, the range from the anchor)
    // and scrolling it into view; Activate is Enter, a double click on the current row when it is
    // selected.
    static void MoveCursor(UI_MultiColumnTree& tree, UI_MultiColumnTree::Move move, bool extend);
    // Escape on the list: the selection is dropped, and reported when there was one.
    static void ClearSelection(UI_MultiColumnTree& tree);
    static void Activate(UI_MultiColumnTree& tree);

    // The first tree at or under node, depth first; null when there is none.
    static UI_MultiColumnTree* FindTree(UI_NodeBase* node) noexcept;

    static std::size_t RowCount(const UI_MultiColumnTree& tree) noexcept;
    static UI_MultiColumnTree::RowPtr RowAt(const UI_MultiColumnTree& tree, std::size_t index);
    // The row's position in its tree, or -1 for a row the tree has let go.
    static long RowIndex(const UI_MultiColumnTreeRow& row) noexcept;
    // The rows in view, [first, second).
    static std::pair<std::size_t, std::size_t> VisibleRange(
        const UI_MultiColumnTree& tree) noexcept;
    static std::size_t TopRow(const UI_MultiColumnTree& tree) noexcept;
    static RectF Viewport(const UI_MultiColumnTree& tree) noexcept;
    // Where the tree's owner placed it, in its parent node's coordinates.
    static RectF PlacedRect(const UI_MultiColumnTree& tree) noexcept;
    static std::vector<std::size_t> SelectedIndices(const UI_MultiColumnTree& tree);
    static bool IsSelected(const UI_MultiColumnTreeRow& row) noexcept;
    static bool HasSelection(const UI_MultiColumnTree& tree) noexcept;
    static std::vector<float> ColumnWidths(const UI_MultiColumnTree& tree);
    static std::vector<std::string> ColumnNames(const UI_MultiColumnTree& tree);
    // What the children of a row's cell show, in order; empty for a row out of view.
    static std::vector<NodeDescription> CellContents(const UI_MultiColumnTreeRow& row, int column);
    // The rows in view with their cells' contents, one JSON object a line:
    // {"row":3,"selected":false,"cells":[[{"kind":"text","text":"12:00"}],[]]}
    static std::string DumpVisibleRows(const UI_MultiColumnTree& tree);
};

}  // namespace host
