#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host/toolkit/ShownRow.h"

class SupplierInterface;
class UI_MultiColumnTree;

namespace app {

// What one child node of a cell shows.
using CellItem = host::ShownItem;
using Cell = host::ShownCell;

struct RowState {
    std::vector<Cell> cells;  // one per column; empty for a row out of view
    bool selected = false;
};

// Reads the rows of the panel's tree as the host's latest paint showed them: the tree's record
// of the rows in view, made as they were drawn, icons known by their decal's name. Reading
// changes nothing.
class TreeCellReader {
public:
    explicit TreeCellReader(const UI_MultiColumnTree& tree);

    // Row index as the paint showed it; a row out of view has its selection and empty cells.
    RowState Read(std::size_t index) const;

    // "error", "warning" or "information" for a decal name; empty for any other.
    static std::string SeverityWord(const std::string& decal);

    // Row index as it shows: a row the paint did not show is painted aside, its cells filled
    // for the moment, the tree not scrolled.
    static RowState Show(UI_MultiColumnTree& tree, std::size_t index, SupplierInterface* supplier);

private:
    const UI_MultiColumnTree& tree;
};

}  // namespace app
