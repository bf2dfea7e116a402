#include "app/output/TreeCellReader.h"

#include "host/draw/Inkvane.h"
#include "host/toolkit/TreeDriver.h"
#include "host/toolkit/UI_MultiColumnTree.h"

namespace app {

TreeCellReader::TreeCellReader(SupplierInterface* supplier) : supplier(supplier) {
    for (DecalName name :
         {kEventsErrorNormalDecal, kEventsWarningNormalDecal, kEventsInfoNormalDecal}) {
        decals.push_back(Bitmap::GetBitmap(name, supplier));
    }
}

std::vector<RowState> TreeCellReader::ReadAll(const UI_MultiColumnTree& tree) const {
    std::vector<RowState> rows;
    const std::size_t count = host::TreeDriver::RowCount(tree);
    rows.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        rows.push_back(Read(tree, *host::TreeDriver::RowAt(tree, i)));
    }
    return rows;
}

RowState TreeCellReader::Read(const UI_MultiColumnTree& tree, const UI_MultiColumnTreeRow& row) const {
    RowState state;
    state.selected = host::TreeDriver::IsSelected(row);
    state.cells.resize(static_cast<std::size_t>(tree.GetColumnCount()));
    for (int column = 0; column < tree.GetColumnCount(); ++column) {
        const auto cellView = row.GetCellView(column);
        if (!cellView) continue;
        for (const auto& child : cellView->GetChildren()) {
            state.cells[static_cast<std::size_t>(column)].push_back(Describe(*child));
        }
    }
    return state;
}

CellItem TreeCellReader::Describe(const UI_NodeBase& node) const {
    host::NodeDescription description = node.DescribeForTesting();
    CellItem item;
    if (description.hasText) {
        item.kind = CellItem::Kind::Text;
        item.text = std::move(description.text);
        return item;
    }
    const RectF everywhere{-1e6f, -1e6f, 1e6f, 1e6f};
    Inkvane scratch(supplier, everywhere);
    node.UI_Draw(&scratch);
    for (const host::DrawOp& op : scratch.Ops()) {
        const auto* image = std::get_if<host::ImageOp>(&op.op);
        if (!image || !image->image) continue;
        for (const Bitmap& decal : decals) {
            if (decal.Image() && decal.Image() == image->image) {
                item.kind = CellItem::Kind::Icon;
                item.decal = decal.DecalNameOf();
                return item;
            }
        }
    }
    return item;
}

std::string TreeCellReader::SeverityWord(const std::string& decal) {
    if (decal == kEventsErrorNormalDecal) return "error";
    if (decal == kEventsWarningNormalDecal) return "warning";
    if (decal == kEventsInfoNormalDecal) return "information";
    return {};
}

}  // namespace app
