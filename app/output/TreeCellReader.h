#pragma once

#include <cstddef>
#include <functional>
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
// of the rows in view, made as they were drawn, icons known by their decal's name, texts read
// from the nodes that drew them. Reading changes nothing; a reader is made after the paint and
// used before the tree next changes.
class TreeCellReader {
public:
    explicit TreeCellReader(const UI_MultiColumnTree& tree);

    // Row index as the paint showed it; a row out of view has its selection and empty cells.
    RowState Read(std::size_t index) const;

    // "error", "warning" or "information" for a decal name; empty for any other.
    static std::string SeverityWord(const std::string& decal);

    // Hands read row index as it shows: a row the paint did not show is painted aside, its
    // cells filled for the call only, the tree not scrolled.
    static void Show(UI_MultiColumnTree& tree, std::size_t index, SupplierInterface* supplier,
                     const std::function<void(const RowState&)>& read);

private:
    const UI_MultiColumnTree& tree;
    std::vector<host::ShownRow> shownRows;
};

}  // namespace app
