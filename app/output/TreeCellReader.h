#pragma once

#include <string>
#include <vector>

#include "host/draw/Bitmap.h"

class SupplierInterface;
class UI_MultiColumnTree;
class UI_MultiColumnTreeRow;
class UI_NodeBase;

namespace app {

// What one child node of a cell shows.
struct CellItem {
    enum class Kind { Icon, Text, Node } kind = Kind::Node;
    std::string text;   // Text: UTF-8
    std::string decal;  // Icon: the decal's name
};
using Cell = std::vector<CellItem>;

struct RowState {
    std::vector<Cell> cells;  // one per column; empty for a row out of view
    bool selected = false;
};

// Reads the rows of the panel's tree as the host sees them. The icon nodes are the module's own
// and describe themselves only as nodes, so an icon is recognised by drawing the node into a
// scratch context and matching the image it draws against the host's severity decals.
class TreeCellReader {
public:
    explicit TreeCellReader(SupplierInterface* supplier);

    std::vector<RowState> ReadAll(const UI_MultiColumnTree& tree) const;
    RowState Read(const UI_MultiColumnTree& tree, const UI_MultiColumnTreeRow& row) const;
    CellItem Describe(const UI_NodeBase& node) const;

    // "error", "warning" or "information" for a decal name; empty for any other.
    static std::string SeverityWord(const std::string& decal);

private:
    SupplierInterface* supplier;
    std::vector<Bitmap> decals;
};

}  // namespace app
