/*
 * Writes the state of a session's panel as one JSON document: its size, controls, list columns and
 * rows, message boxes and held events. Write puts out the outer keys, commas and brackets by hand,
 * in order, and fills in values that the helpers build as small Json pieces. WriteIndented shifts
 * each value to the depth where it stands, so that the pieces join into one evenly indented text.
 * Dump gathers the same pieces in a string and parses them, so both forms share one layout.
 */
#include "app/output/StateDumper.h"

#include <cmath>

#include "app/output/TreeCellReader.h"
#include "app/session/HostSession.h"
#include "host/draw/Inkvane.h"
#include "host/toolkit/TreeProbe.h"
#include "host/toolkit/UI_MultiColumnTree.h"
#include "host/ui/MessageBox.h"
#include "host/ui/Static.h"
#include "host/ui/TabView.h"
#include "host/ui/TextButton.h"
#include "host/ui/TextPopup.h"

namespace app {
namespace {

using Json = nlohmann::ordered_json;

// A view's rectangle moved from its parent's coordinates into the panel's.
Json RectInPanel(const ViewBase& view, const ViewBase& panel) {
    // The rectangle is relative to the parent, so it moves by the parent's origin less the
    // panel's: with origins at x 30 and 10, a left edge of 5 becomes 25. A view without a parent
    // keeps its rectangle as it is.
    Rect r = view.GetRect();
    if (const ViewBase* parent = view.GetSuperView()) {
        const PointT<int> origin = parent->OriginInFrame();
        const PointT<int> panelOrigin = panel.OriginInFrame();
        const int dx = origin.x - panelOrigin.x, dy = origin.y - panelOrigin.y;
        r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    }
    return Json::array({r.left, r.top, r.right, r.bottom});
}

// The casts are tried in order and the first match decides the kind, so a list or plain view is
// reached only when the others fail. Keys print in the order they are set here, because
// ordered_json keeps insertion order.
Json DescribeControl(const ViewBase& view, const ViewBase& panel, const ViewBase* list) {
    Json control;
    if (const auto* button = dynamic_cast<const TextButton*>(&view)) {
        control["kind"] = "button";
        control["rect"] = RectInPanel(view, panel);
        control["visible"] = view.IsShown();
        control["text"] = host::ToUTF8(button->GetText());
        control["enabled"] = button->IsEnabled();
        control["command"] = button->GetCommandID();
    } else if (const auto* popup = dynamic_cast<const TextPopup*>(&view)) {
        control["kind"] = "popup";
        control["rect"] = RectInPanel(view, panel);
        control["visible"] = view.IsShown();
        Json items = Json::array();
        for (const auto& item : popup->GetItems()) {
            items.push_back({{"text", host::ToUTF8(item.text)}, {"command", item.commandID}});
        }
        control["items"] = std::move(items);
        control["selected"] = popup->GetCurrentIndex();
    } else if (const auto* label = dynamic_cast<const Static*>(&view)) {
        control["kind"] = "label";
        control["rect"] = RectInPanel(view, panel);
        control["visible"] = view.IsShown();
        control["text"] = host::ToUTF8(label->GetString());
        // The host's labels have no disabled state.
        control["enabled"] = true;
    } else {
        control["kind"] = &view == list ? "list" : "view";
        control["rect"] = RectInPanel(view, panel);
        control["visible"] = view.IsShown();
    }
    return control;
}

// Writes value to out as it stands in a document printed with an indent of two, depth levels
// down, a long text never copied again. Texts that are not UTF-8 print with U+FFFD in their
// place.
void WriteIndented(const StateDumper::Sink& out, const Json& value, int depth) {
    // The replace handler matters: with the default one, dump throws on a text that is not valid
    // UTF-8.
    const std::string text = value.dump(2, ' ', false, Json::error_handler_t::replace);
    const std::string lineStart = "\n" + std::string(static_cast<std::size_t>(2 * depth), ' ');
    // A printed JSON text has no line break but between its parts.
    std::size_t from = 0;
    // The first line gets no indent, since the caller has already written what stands before it,
    // and no line break follows the last, so the caller can add a comma. At depth 1 each later
    // line gains two spaces. The parts are views into the local text, so a sink that keeps them
    // must copy them.
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', from)) {
        out(std::string_view(text).substr(from, at - from));
        out(lineStart);
        from = at + 1;
    }
    out(std::string_view(text).substr(from));
}

// Serves short values that are joined into a larger string; long ones go straight through
// WriteIndented, which spares this extra copy.
std::string Indented(const Json& value, int depth) {
    std::string text;
    WriteIndented([&](std::string_view part) { text += part; }, value, depth);
    return text;
}

Json DescribeCell(const Cell& cell) {
    // Made an array at once, so that a cell without items prints as [] and not as null.
    Json items = Json::array();
    for (const CellItem& item : cell) {
        switch (item.kind) {
            case CellItem::Kind::Icon:
                items.push_back({{"kind", "icon"}, {"decal", item.decal}});
                break;
            case CellItem::Kind::Text: {
                Json text = Json::object();
                text["kind"] = "text";
                text["text"] = item.TextUTF8();
                items.push_back(std::move(text));
                break;
            }
            case CellItem::Kind::Node:
                items.push_back({{"kind", "node"}});
                break;
        }
    }
    return items;
}

}  // namespace

// The panel must exist when there are views or rows to place, as it is dereferenced for both. The
// tree may be null: the list then has no columns, no rows and a null firstRowInView.
void StateDumper::Write(const HostSession& session, const Sink& out) {
    const WorkspaceFrame& frame = session.Frame();
    const TabView* panel = session.Panel();
    const UI_MultiColumnTree* tree = session.Tree();
    const Rect client = frame.GetClientRect();
    const int heightMin = frame.GetStackedDimensions().heightMin;

    // Laid out as one document printed with an indent of two, the rows made and written one
    // at a time, so that no whole copy of a long list is ever held.
    out("{\n  \"schema\": " + std::to_string(kSchema) + ",\n");
    // The depth handed to Indented has to match the spaces written by hand before the key, two for
    // each level: 1 here, 2 inside the list.
    out("  \"size\": " + Indented(Json::array({client.Width(), client.Height()}), 1) + ",\n");
    out("  \"stackedHeightMin\": " + std::to_string(heightMin) + ",\n");

    Json controls = Json::array();
    Json listRect;
    const ViewBase* list = session.ListView();
    for (const ViewBase* view : session.Views()) {
        Json control = DescribeControl(*view, *panel, list);
        // The list's rectangle is kept for the list section further down; it has to be read before
        // control is moved from. Without a list view it stays null, and that section leaves the
        // key out.
        if (control["kind"] == "list") listRect = control["rect"];
        controls.push_back(std::move(control));
    }
    out("  \"controls\": " + Indented(controls, 1) + ",\n");

    out("  \"list\": {\n");
    if (!listRect.is_null()) out("    \"rect\": " + Indented(listRect, 2) + ",\n");
    out("    \"preferredHeight\": " + std::to_string(heightMin - 8) + ",\n");
    // The range is half open, from the first row in view up to but not including the end. Equal
    // ends mean that no row is in view, which is why 0 and 0 stand in for a missing tree.
    const auto [firstInView, endInView] =
        tree ? host::TreeProbe::VisibleRange(*tree) : std::pair<std::size_t, std::size_t>{0, 0};
    out("    \"firstRowInView\": " +
        (firstInView < endInView ? std::to_string(firstInView) : std::string("null")) + ",\n");
    Json columns = Json::array();
    if (tree) {
        const auto names = host::TreeProbe::ColumnNames(*tree);
        const auto widths = host::TreeProbe::ColumnWidths(*tree);
        // Stops at the shorter of the two lists, so a name without a width, or the reverse, is
        // left out.
        for (std::size_t c = 0; c < names.size() && c < widths.size(); ++c) {
            columns.push_back({{"name", names[c]}, {"width", widths[c]}});
        }
    }
    out("    \"columns\": " + Indented(columns, 2) + ",\n");
    const std::size_t count = tree ? host::TreeProbe::RowCount(*tree) : 0;
    // Written apart because the loop's form would put a line break between the brackets, while
    // dump prints an empty array as [].
    if (count == 0) {
        out("    \"rows\": []\n");
    } else {
        out("    \"rows\": [\n");
        const TreeCellReader reader(*tree);
        // Rows at least partly in view carry their whole rectangle, in panel coordinates.
        const PointT<float> origin = session.TreeOriginInFrame();
        const PointT<int> panelOrigin = panel->OriginInFrame();
        // Rows are placed relative to the tree's origin, so the shift into panel coordinates is
        // the tree's origin less the panel's, both taken in the frame.
        const float dx = origin.x - static_cast<float>(panelOrigin.x);
        const float dy = origin.y - static_cast<float>(panelOrigin.y);
        for (std::size_t i = 0; i < count; ++i) {
            RowState row = reader.Read(i);
            Json cells = Json::array();
            for (const Cell& cell : row.cells) cells.push_back(DescribeCell(cell));
            Json described = Json::object();
            described["cells"] = std::move(cells);
            described["selected"] = row.selected;
            // With a range of 4 to 9, rows 4 to 8 get a rectangle and the others have no rect key.
            if (i >= firstInView && i < endInView) {
                // Rounded only after the shift, so that fractions of the origin count: a left edge
                // of 0 moved by 12.5 becomes 13.
                const RectF r = host::TreeProbe::RowRect(*tree, i).Offset(dx, dy);
                described["rect"] = Json::array({std::lround(r.left), std::lround(r.top),
                                                 std::lround(r.right), std::lround(r.bottom)});
            }
            // Six spaces are the indent of depth 3, which WriteIndented leaves off the first line.
            out("      ");
            WriteIndented(out, described, 3);
            // JSON allows no comma after the last element: of three rows, the first two get one.
            out(i + 1 < count ? ",\n" : "\n");
        }
        out("    ]\n");
    }
    out("  },\n");

    Json boxes = Json::array();
    for (const auto& box : host::MessageBoxes()) {
        boxes.push_back({{"caption", host::ToUTF8(box.caption)}, {"text", host::ToUTF8(box.text)}});
    }
    out("  \"messageBoxes\": ");
    WriteIndented(out, boxes, 1);
    out(",\n  \"heldEvents\": " + std::to_string(HostSession::HeldEvents()) + "\n}\n");
}

// Holds the whole text and the parsed document at once, unlike Write, so it costs far more memory
// for a long list. Parsing into ordered_json keeps the keys in the order written.
nlohmann::ordered_json StateDumper::Dump(const HostSession& session) {
    std::string text;
    Write(session, [&](std::string_view part) { text += part; });
    return Json::parse(text);
}

}  // namespace app
