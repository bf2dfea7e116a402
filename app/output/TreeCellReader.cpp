/*
 * Looks a row up in the tree's record of the latest paint, or has the tree show one on request,
 * and hands on either as the same RowState.
 */
#include "app/output/TreeCellReader.h"

#include "host/draw/Bitmap.h"
#include "host/toolkit/TreeProbe.h"
#include "host/toolkit/UI_MultiColumnTree.h"

namespace app {

TreeCellReader::TreeCellReader(const UI_MultiColumnTree& tree)
    : tree(tree), shownRows(tree.ShownRows()) {}

RowState TreeCellReader::Read(std::size_t index) const {
    for (const host::ShownRow& shown : shownRows) {
        if (shown.index == index) return {shown.cells, shown.selected};
    }
    // The cells stay empty but match the column count, so a caller can still index them by column.
    // The index must name an existing row, as the result of RowAt is dereferenced at once.
    RowState state;
    state.cells.resize(static_cast<std::size_t>(tree.GetColumnCount()));
    state.selected = host::TreeProbe::IsSelected(*host::TreeProbe::RowAt(tree, index));
    return state;
}

void TreeCellReader::Show(UI_MultiColumnTree& tree, std::size_t index, SupplierInterface* supplier,
                          const std::function<void(const RowState&)>& read) {
    tree.ShowRow(index, supplier, [&](const host::ShownRow& shown) {
        read({shown.cells, shown.selected});
    });
}

std::string TreeCellReader::SeverityWord(const std::string& decal) {
    if (decal == kEventsErrorNormalDecal) return "error";
    if (decal == kEventsWarningNormalDecal) return "warning";
    if (decal == kEventsInfoNormalDecal) return "information";
    return {};
}

}  // namespace app
