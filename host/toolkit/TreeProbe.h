#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "host/core/HostApi.h"
#include "host/toolkit/UI_MultiColumnTree.h"

namespace host {

// What the host program's dump and the tests read back from a multi-column tree; the tree's
// input goes through its own hooks. None of it is recorded as a module call.
class HOST_API TreeProbe {
public:
    static float ScrollX(const UI_MultiColumnTree& tree) noexcept;
    static UI_MultiColumnTree::Scrollbars Scrollbars(const UI_MultiColumnTree& tree) noexcept;
    // The row under a point in the tree's coordinates; RowCount for the space below the rows,
    // -1 for the header, a scrollbar or outside.
    static long RowAtPoint(const UI_MultiColumnTree& tree, PointT<float> point) noexcept;
    // A row's whole rectangle in the tree's coordinates, as wide as the rows' viewport.
    static RectF RowRect(const UI_MultiColumnTree& tree, std::size_t index) noexcept;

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
};

}  // namespace host
