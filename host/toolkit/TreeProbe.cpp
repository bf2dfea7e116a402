/*
 * Reads a tree's rows, selection and geometry, for the most part straight from its fields. Nothing
 * here arranges the tree: the top row and the rows in view are those of its last arrangement,
 * while the count of rows is the present one, so the two may differ after rows were appended.
 */
#include "host/toolkit/TreeProbe.h"

namespace host {

float TreeProbe::ScrollX(const UI_MultiColumnTree& tree) noexcept {
    return tree.scrollX;
}

UI_MultiColumnTree::Scrollbars TreeProbe::Scrollbars(const UI_MultiColumnTree& tree) noexcept {
    return tree.GetScrollbars();
}

long TreeProbe::RowAtPoint(const UI_MultiColumnTree& tree, PointT<float> point) noexcept {
    return tree.RowAtPoint(point);
}

RectF TreeProbe::RowRect(const UI_MultiColumnTree& tree, std::size_t index) noexcept {
    return tree.RowRect(index);
}

UI_MultiColumnTree* TreeProbe::FindTree(UI_NodeBase* node) noexcept {
    // The node itself is tried before its children, and each child's whole subtree before the next
    // child. A null node fails both casts and gives null.
    if (auto* tree = dynamic_cast<UI_MultiColumnTree*>(node)) return tree;
    if (auto* parent = dynamic_cast<UI_Node*>(node)) {
        for (const auto& child : parent->GetChildren()) {
            if (auto* tree = FindTree(child.get())) return tree;
        }
    }
    return nullptr;
}

std::size_t TreeProbe::RowCount(const UI_MultiColumnTree& tree) noexcept {
    return tree.rows.Size();
}

UI_MultiColumnTree::RowPtr TreeProbe::RowAt(const UI_MultiColumnTree& tree, std::size_t index) {
    // An index past the last row gives null. The pointer shares ownership, so the row stays valid
    // if the tree lets it go later.
    return index < tree.rows.Size() ? UI_MultiColumnTree::RowPtr(&tree.rows[index]) : nullptr;
}

long TreeProbe::RowIndex(const UI_MultiColumnTreeRow& row) noexcept {
    // Asked first, because a row the tree has let go has no position to compute.
    return UI_MultiColumnTreeRowArena::IsHeld(row)
               ? static_cast<long>(UI_MultiColumnTreeRowArena::IndexOf(row))
               : -1;
}

std::pair<std::size_t, std::size_t> TreeProbe::VisibleRange(
    const UI_MultiColumnTree& tree) noexcept {
    // The end is one past the last row: {3, 7} stands for the four rows 3 to 6, and equal ends for
    // none.
    return {tree.inView.begin, tree.inView.end};
}

std::size_t TreeProbe::TopRow(const UI_MultiColumnTree& tree) noexcept {
    return tree.topRow;
}

RectF TreeProbe::PlacedRect(const UI_MultiColumnTree& tree) noexcept {
    return tree.PlacedRect();
}

RectF TreeProbe::Viewport(const UI_MultiColumnTree& tree) noexcept {
    return tree.Viewport();
}

std::vector<std::size_t> TreeProbe::SelectedIndices(const UI_MultiColumnTree& tree) {
    return {tree.selected.begin(), tree.selected.end()};
}

bool TreeProbe::IsSelected(const UI_MultiColumnTreeRow& row) noexcept {
    return row.selected;
}

bool TreeProbe::HasSelection(const UI_MultiColumnTree& tree) noexcept {
    return !tree.selected.empty();
}

std::vector<float> TreeProbe::ColumnWidths(const UI_MultiColumnTree& tree) {
    std::vector<float> widths;
    for (const auto& column : tree.columns) widths.push_back(column.GetWidth());
    return widths;
}

std::vector<std::string> TreeProbe::ColumnNames(const UI_MultiColumnTree& tree) {
    std::vector<std::string> names;
    for (const auto& column : tree.columns) names.push_back(ToUTF8(column.GetName()));
    return names;
}

}  // namespace host
