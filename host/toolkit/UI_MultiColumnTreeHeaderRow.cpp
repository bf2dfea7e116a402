/*
 * Gives callers access to a tree's columns, to name and size them, and paints their labels above
 * the rows. The columns live in the tree's own vector, so this class keeps only a pointer to the
 * tree and a sort flag. Setters resolve the caller's column through the tree before writing, and a
 * changed width is passed back to the tree. Calls are recorded before their arguments are checked,
 * so a refused call has already reached RecordCall.
 */
#include "host/toolkit/UI_MultiColumnTreeHeaderRow.h"

#include <algorithm>

#include "host/core/CallLog.h"
#include "host/draw/Inkvane.h"
#include "host/draw/TextShaper.h"
#include "host/draw/Theme.h"
#include "host/toolkit/UI_MultiColumnTree.h"
#include "host/toolkit/UI_StaticText.h"

namespace {

constexpr Color kSortIndicator{0x60, 0x60, 0x60};
// A label starts where its column's texts do, just past the separator before it; the first
// column has the list's border before it instead, and its label keeps clear of it by as much as
// the icons under it do.
constexpr float kTextInset = 0.0f;
constexpr float kFirstTextInset = 2.0f;
constexpr float kSeparatorInset = 3.0f;

// Yields -1 for a null column, so that a call can be recorded before its column is checked.
std::int64_t ColumnIndex(const UI_MultiColumnTreeColumn* column) {
    return column ? column->GetIndex() : -1;
}

}  // namespace

UI_MultiColumnTreeHeaderRow::UI_MultiColumnTreeHeaderRow(
    const boost::intrusive_ptr<UI_MultiColumnTree>& owner)
    : tree(nullptr) {
    host::RecordCall("UI_MultiColumnTreeHeaderRow", [&] {
        return host::CallArgs{{"header", host::ObjectName(this)},
                              {"tree", host::ObjectName(owner.get())}};
    });
    // The record above runs first, so ObjectName may be given a null owner there.
    if (!owner) throw host::HostError("UI_MultiColumnTreeHeaderRow: no tree");
    // Last, so that nothing can fail once the tree holds this header.
    owner->AttachHeader(this);
}

UI_MultiColumnTreeColumn* UI_MultiColumnTreeHeaderRow::GetColumnAt(int k) const {
    host::RecordCall("GetColumnAt", [&] {
        return host::CallArgs{{"header", host::ObjectName(this)}, {"column", std::int64_t{k}}};
    });
    // An index outside 0 to count - 1 gives null, whereas the setters throw for a column they
    // cannot resolve.
    if (!tree || k < 0 || k >= tree->GetColumnCount()) return nullptr;
    // This points into the tree's vector, so it holds only while that vector's elements stay where
    // they are.
    return &tree->columns[static_cast<std::size_t>(k)];
}

void UI_MultiColumnTreeHeaderRow::SetColumnName(UI_MultiColumnTreeColumn* column,
                                                const UString& name) {
    host::RecordCall("SetColumnName", [&] {
        return host::CallArgs{{"header", host::ObjectName(this)},
                              {"column", ColumnIndex(column)},
                              {"name", host::ToUTF8(name)}};
    });
    UI_MultiColumnTreeColumn* own = tree ? tree->ColumnOf(column) : nullptr;
    if (!own) throw host::HostError("SetColumnName: not a column of this header");
    own->name = name;
}

void UI_MultiColumnTreeHeaderRow::SetColumnWidth(UI_MultiColumnTreeColumn* column, float width) {
    host::RecordCall("SetColumnWidth", [&] {
        return host::CallArgs{{"header", host::ObjectName(this)},
                              {"column", ColumnIndex(column)},
                              {"width", double{width}}};
    });
    UI_MultiColumnTreeColumn* own = tree ? tree->ColumnOf(column) : nullptr;
    if (!own) throw host::HostError("SetColumnWidth: not a column of this header");
    // Kept before the overwrite because the tree is told the old width. From 100, a request for -5
    // stores 0 and reports 100; repeating it stores 0 again and reports nothing.
    const float oldWidth = own->width;
    own->width = std::max(0.0f, width);
    if (own->width != oldWidth) tree->ColumnWidthChanged(own->index, oldWidth);
}

void UI_MultiColumnTreeHeaderRow::ShowSortIndicator(bool show) {
    host::RecordCall("ShowSortIndicator", [&] {
        return host::CallArgs{{"header", host::ObjectName(this)}, {"show", show}};
    });
    // Only the flag changes here; UI_Draw reads it the next time it runs.
    sortIndicator = show;
}

float UI_MultiColumnTreeHeaderRow::GetDesiredHeight() const {
    host::RecordCall("GetDesiredHeight", [&] {
        return host::CallArgs{{"header", host::ObjectName(this)}};
    });
    return kDesiredHeight;
}

void UI_MultiColumnTreeHeaderRow::UI_Draw(Inkvane* context) const {
    const float width = PlacedRect().Width();
    const float height = PlacedRect().Height();
    context->FillRect({0, 0, width, height}, host::ThemeColor(kColor_HeaderBackground));
    context->FillRect({0, height - 1, width, height}, host::ThemeColor(kColor_Border));
    if (tree) {
        const host::FontChoice font = UI_StaticText::DefaultFont();
        const float textTop = (height - UI_StaticText::LineHeight(font)) / 2;
        // The header scrolls sideways with the rows.
        float left = -tree->scrollX;
        // Each column starts where the last one ended. With scrollX 30 and widths 40 and 100, the
        // first spans -30 to 10 and the second 10 to 110.
        for (const auto& column : tree->columns) {
            const float right = left + column.width;
            context->Push(0, 0, {left, 0, right, height});
            if (!column.name.empty()) {
                const float inset = column.index == 0 ? kFirstTextInset : kTextInset;
                // The inset is taken off the room for the label: a first column 40 wide leaves 38.
                const UString label =
                    host::TextShaper::For(font)->Ellipsize(column.name, column.width - inset);
                context->DrawText(label, {left + inset, textTop}, font,
                                  UI_StaticText::DefaultTextColor());
            }
            // The tree sorts by its first column; the mark sits at that column's right end.
            if (sortIndicator && column.index == 0) {
                // Drawn after the label, so it covers any text it overlaps. With right 40 and
                // height 20 it fills x 28 to 35 and y 8 to 12.
                context->FillRect({right - 12, height / 2 - 2, right - 5, height / 2 + 2},
                                  kSortIndicator);
            }
            context->Pop();
            // The separator takes the last unit of the column's own width, so it adds nothing to
            // the next column's start.
            context->FillRect({right - 1, kSeparatorInset, right, height - kSeparatorInset},
                              host::ThemeColor(kColor_Border));
            left = right;
        }
    }
    UI_Node::UI_Draw(context);
}
