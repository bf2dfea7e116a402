#include "app/StateDumper.h"

#include <cmath>

#include "app/HostSession.h"
#include "app/RowReader.h"
#include "host/draw/Inkvane.h"
#include "host/toolkit/TreeDriver.h"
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
    Rect r = view.GetRect();
    if (const ViewBase* parent = view.GetSuperView()) {
        const PointT<int> origin = parent->OriginInFrame();
        const PointT<int> panelOrigin = panel.OriginInFrame();
        const int dx = origin.x - panelOrigin.x, dy = origin.y - panelOrigin.y;
        r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    }
    return Json::array({r.left, r.top, r.right, r.bottom});
}

// Whether the view's own node holds the tree: that view is the event list.
bool HoldsTree(const ViewBase& view, const UI_MultiColumnTree* tree) {
    const auto node = view.GetNode();
    if (!node || !tree) return false;
    for (const auto& child : node->GetChildren()) {
        if (child.get() == tree) return true;
    }
    return false;
}

Json DescribeControl(const ViewBase& view, const ViewBase& panel, const UI_MultiColumnTree* tree) {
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
        control["kind"] = HoldsTree(view, tree) ? "list" : "view";
        control["rect"] = RectInPanel(view, panel);
        control["visible"] = view.IsShown();
    }
    return control;
}

Json DescribeCell(const Cell& cell) {
    Json items = Json::array();
    for (const CellItem& item : cell) {
        switch (item.kind) {
            case CellItem::Kind::Icon:
                items.push_back({{"kind", "icon"}, {"decal", item.decal}});
                break;
            case CellItem::Kind::Text:
                items.push_back({{"kind", "text"}, {"text", item.text}});
                break;
            case CellItem::Kind::Node:
                items.push_back({{"kind", "node"}});
                break;
        }
    }
    return items;
}

}  // namespace

nlohmann::ordered_json StateDumper::Dump(const HostSession& session) {
    const WorkspaceFrame& frame = session.Frame();
    const TabView* panel = session.Panel();
    const UI_MultiColumnTree* tree = session.Tree();
    const Rect client = frame.GetClientRect();
    const int heightMin = frame.GetStackedDimensions().heightMin;

    Json dump;
    dump["size"] = Json::array({client.Width(), client.Height()});
    dump["stackedHeightMin"] = heightMin;

    Json controls = Json::array();
    Json list = Json::object();
    for (const ViewBase* view : session.Views()) {
        Json control = DescribeControl(*view, *panel, tree);
        if (control["kind"] == "list") list["rect"] = control["rect"];
        controls.push_back(std::move(control));
    }
    dump["controls"] = std::move(controls);

    list["preferredHeight"] = heightMin - 8;
    Json columns = Json::array();
    Json rows = Json::array();
    if (tree) {
        const auto names = host::TreeDriver::ColumnNames(*tree);
        const auto widths = host::TreeDriver::ColumnWidths(*tree);
        for (std::size_t c = 0; c < names.size() && c < widths.size(); ++c) {
            columns.push_back({{"name", names[c]}, {"width", widths[c]}});
        }
        const RowReader reader(session.LastPaint().GetSupplier());
        const auto [firstInView, endInView] = host::TreeDriver::VisibleRange(*tree);
        // Rows at least partly in view carry their whole rectangle, in panel coordinates.
        const PointT<float> origin = session.TreeOriginInFrame();
        const PointT<int> panelOrigin = panel->OriginInFrame();
        const float dx = origin.x - static_cast<float>(panelOrigin.x);
        const float dy = origin.y - static_cast<float>(panelOrigin.y);
        std::size_t index = 0;
        for (const RowState& row : reader.ReadAll(*tree)) {
            Json cells = Json::array();
            for (const Cell& cell : row.cells) cells.push_back(DescribeCell(cell));
            Json described = {{"cells", std::move(cells)}, {"selected", row.selected}};
            if (index >= firstInView && index < endInView) {
                const RectF r = host::TreeDriver::RowRect(*tree, index).Offset(dx, dy);
                described["rect"] = Json::array({std::lround(r.left), std::lround(r.top),
                                                 std::lround(r.right), std::lround(r.bottom)});
            }
            rows.push_back(std::move(described));
            ++index;
        }
        if (firstInView < endInView) list["firstRowInView"] = firstInView;
    }
    if (!list.contains("firstRowInView")) list["firstRowInView"] = nullptr;
    list["columns"] = std::move(columns);
    list["rows"] = std::move(rows);
    dump["list"] = std::move(list);

    Json boxes = Json::array();
    for (const auto& box : host::MessageBoxes()) {
        boxes.push_back({{"caption", host::ToUTF8(box.caption)}, {"text", host::ToUTF8(box.text)}});
    }
    dump["messageBoxes"] = std::move(boxes);
    return dump;
}

}  // namespace app
