#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host/core/UString.h"

class UI_NodeBase;

namespace host {

// What one child node of a list's cell showed when it was painted.
// A text is not copied but read from the node that drew it, since a shown text may be tens of
// megabytes.
struct ShownItem {
    enum class Kind { Icon, Text, Node } kind = Kind::Node;
    const UString* text = nullptr;      // Text: the node's own, while the node is in its cell
    std::string decal;                  // Icon: the decal's name
    const UI_NodeBase* node = nullptr;  // the child that showed it

    // The text in UTF-8; empty for any other item.
    std::string TextUTF8() const { return text ? ToUTF8(*text) : std::string(); }
};
using ShownCell = std::vector<ShownItem>;

// What a row of a list showed when it was painted: its cells, one per column, and whether it
// was selected.
struct ShownRow {
    std::size_t index = 0;
    bool selected = false;
    std::vector<ShownCell> cells;
};

}  // namespace host
