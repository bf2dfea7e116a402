#pragma once

// What the children of a list row's cell hold, read from the nodes themselves: what a test
// checks of the cells the list's owner filled, painted or not.

#include <string>
#include <vector>

#include "host/core/UString.h"
#include "host/toolkit/ShownRow.h"
#include "host/toolkit/UI_MultiColumnTreeRow.h"
#include "host/toolkit/UI_StaticText.h"

namespace cell_contents {

struct Item {
    host::ShownItem::Kind kind = host::ShownItem::Kind::Node;
    std::string text;  // Text: UTF-8
};

// One item a child, in order: a static text as its text, any other node as a node; empty for a
// row out of view.
inline std::vector<Item> Of(const UI_MultiColumnTreeRow& row, int column) {
    std::vector<Item> contents;
    const auto cell = row.GetCellView(column);
    if (!cell) return contents;
    for (const auto& child : cell->GetChildren()) {
        Item item;
        if (const auto* text = dynamic_cast<const UI_StaticText*>(child.get())) {
            item.kind = host::ShownItem::Kind::Text;
            item.text = host::ToUTF8(text->GetValue());
        }
        contents.push_back(std::move(item));
    }
    return contents;
}

}  // namespace cell_contents
