#include "host/toolkit/UI_NodeBase.h"

#include <algorithm>

#include "host/core/CallLog.h"
#include "host/core/Environment.h"
#include "host/core/Host.h"
#include "host/draw/Inkvane.h"

namespace {

host::CallArgs RectArgs(const void* node, const RectF& r) {
    return {{"node", host::ObjectName(node)},
            {"left", double{r.left}},
            {"top", double{r.top}},
            {"right", double{r.right}},
            {"bottom", double{r.bottom}}};
}

}  // namespace

void UI_NodeBase::UI_SetLocalRectF(const RectF& rect) {
    host::RecordCall("UI_SetLocalRectF", [&] { return RectArgs(this, rect); });
    PlaceNode(rect);
}

RectF UI_NodeBase::UI_GetLocalRectF(bool inParent) const {
    host::RecordCall("UI_GetLocalRectF", [&] {
        return host::CallArgs{{"node", host::ObjectName(this)}, {"inParent", inParent}};
    });
    const RectF& placed = PlacedRect();
    if (inParent) return placed;
    return {0, 0, placed.Width(), placed.Height()};
}

void UI_NodeBase::UI_Show(bool show) {
    host::RecordCall("UI_Show", [&] {
        return host::CallArgs{{"node", host::ObjectName(this)}, {"show", show}};
    });
    ShowNode(show);
}

bool UI_NodeBase::UI_IsShown() const {
    host::RecordCall("UI_IsShown", [&] {
        return host::CallArgs{{"node", host::ObjectName(this)}};
    });
    return IsShownNode();
}

void UI_NodeBase::UI_SetDisabled(bool disable) {
    host::RecordCall("UI_SetDisabled", [&] {
        return host::CallArgs{{"node", host::ObjectName(this)}, {"disabled", disable}};
    });
    DisableNode(disable);
}

bool UI_NodeBase::UI_IsDisabled() const {
    host::RecordCall("UI_IsDisabled", [&] {
        return host::CallArgs{{"node", host::ObjectName(this)}};
    });
    return IsDisabledNode();
}

void UI_NodeBase::UI_Draw(Inkvane*) const {}

void UI_NodeBase::UI_Layout() {}

host::InputResult UI_NodeBase::UI_Pointer(const host::PointerEvent&) {
    return host::InputResult::Ignored;
}

host::InputResult UI_NodeBase::UI_Wheel(const host::WheelEvent&) {
    return host::InputResult::Ignored;
}

host::InputResult UI_NodeBase::UI_Key(const host::KeyEvent&) {
    return host::InputResult::Ignored;
}

UI_Node::~UI_Node() {
    for (const auto& child : children) child->parent = nullptr;
}

void UI_Node::ChildPushBack(const boost::intrusive_ptr<UI_NodeBase>& child) {
    host::RecordCall("ChildPushBack", [&] {
        return host::CallArgs{{"parent", host::ObjectName(this)},
                              {"child", host::ObjectName(child.get())}};
    });
    AdoptChild(child);
}

void UI_Node::AdoptChild(const boost::intrusive_ptr<UI_NodeBase>& child) {
    if (!child) throw host::HostError("ChildPushBack: null child");
    for (const UI_NodeBase* n = this; n; n = n->parent) {
        if (n == child.get())
            throw host::HostError("ChildPushBack: a node cannot hold its ancestor");
    }
    // Keep the child alive while it moves from its old parent.
    const boost::intrusive_ptr<UI_NodeBase> keep = child;
    if (auto* oldParent = dynamic_cast<UI_Node*>(child->parent))
        oldParent->DetachChild(child.get());
    children.push_back(child);
    child->parent = this;
}

void UI_Node::ChildRemoveAll() {
    host::RecordCall("ChildRemoveAll", [&] {
        return host::CallArgs{{"node", host::ObjectName(this)}};
    });
    RemoveChildren();
}

void UI_Node::RemoveChildren() noexcept {
    // Move the list out first: a child's destructor may reach back into this node.
    auto removed = std::move(children);
    children.clear();
    for (const auto& child : removed) child->parent = nullptr;
}

void UI_Node::DetachChild(const UI_NodeBase* child) noexcept {
    const auto it = std::find_if(children.begin(), children.end(),
                                 [child](const auto& c) { return c.get() == child; });
    if (it == children.end()) return;
    (*it)->parent = nullptr;
    children.erase(it);
}

void UI_Node::UI_Draw(Inkvane* context) const {
    DrawChildren(context);
}

void UI_Node::DrawChildren(Inkvane* context) const {
    // A child drawn by the module may change this list; draw from a snapshot.
    const auto snapshot = children;
    for (const auto& child : snapshot) {
        if (!child->shown) continue;
        const RectF& r = child->localRect;
        context->Push(r.left, r.top, r);
        child->UI_Draw(context);
        context->Pop();
    }
}

void UI_Node::UI_Layout() {
    const auto snapshot = children;
    for (const auto& child : snapshot) child->UI_Layout();
}

UI_NodeBase* UI_Node::InputChild() const noexcept {
    for (const auto& child : children) {
        if (child->UI_TakesInput()) return child.get();
    }
    return nullptr;
}

bool UI_Node::UI_TakesInput() const {
    return InputChild() != nullptr;
}

host::InputResult UI_Node::UI_Pointer(const host::PointerEvent& event) {
    UI_NodeBase* child = InputChild();
    if (!child) return host::InputResult::Ignored;
    // The child lies at its rectangle in this node's coordinates.
    host::PointerEvent inChild = event;
    inChild.point = {event.point.x - child->localRect.left, event.point.y - child->localRect.top};
    return child->UI_Pointer(inChild);
}

host::InputResult UI_Node::UI_Wheel(const host::WheelEvent& event) {
    UI_NodeBase* child = InputChild();
    return child ? child->UI_Wheel(event) : host::InputResult::Ignored;
}

host::InputResult UI_Node::UI_Key(const host::KeyEvent& event) {
    UI_NodeBase* child = InputChild();
    return child ? child->UI_Key(event) : host::InputResult::Ignored;
}

float GetViewScaleFactor(const UI_NodeBase* node) {
    host::RecordCall("GetViewScaleFactor", [&] {
        return host::CallArgs{{"node", host::ObjectName(node)}};
    });
    return host::Host::Current().Env().viewScaleFactor;
}

namespace host {
void SetViewScaleFactor(float scale) {
    Host::Current().Env().viewScaleFactor = scale;
}
}  // namespace host
