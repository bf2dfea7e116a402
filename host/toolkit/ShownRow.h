#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace host {

// What one child node of a list's cell showed when it was painted.
struct ShownItem {
    enum class Kind { Icon, Text, Node } kind = Kind::Node;
    std::string text;   // Text: UTF-8
    std::string decal;  // Icon: the decal's name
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
