#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "host/toolkit/TreeProbe.h"
#include "list/EventsTextView.h"

namespace Nelvara {

// What a test needs to see of the list's own state, beyond what the host observes.
class EventsTextViewTestHelper {
public:
    explicit EventsTextViewTestHelper(const EventsTextView& view) : view(view) {}

    std::size_t SelectedIndex() const { return view.selectedIndex; }
    int TypeFilter() const { return view.typeFilter; }
    bool ColumnWidthsDirty() const { return view.columnWidthsDirty; }
    std::size_t EventCount() const { return view.events.size(); }

    static int PreferredHeightFor(std::size_t records, int rowHeight, int headerHeight) {
        return EventsTextView::PreferredHeightFor(records, rowHeight, headerHeight);
    }

    // The row-to-event map in tree order, "row:event" pairs: "0:0 1:2". A row its tree has let
    // go shows as -1.
    std::string RowMap() const {
        std::vector<std::pair<long, std::size_t>> entries;
        for (const auto& [row, index] : view.rowEventIndex)
            entries.emplace_back(host::TreeProbe::RowIndex(*row), index);
        std::sort(entries.begin(), entries.end());
        std::string text;
        for (const auto& [row, index] : entries) {
            if (!text.empty()) text += ' ';
            text += std::to_string(row) + ':' + std::to_string(index);
        }
        return text;
    }

private:
    const EventsTextView& view;
};

}  // namespace Nelvara
