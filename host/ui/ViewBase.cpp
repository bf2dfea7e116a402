/*
 * Keeps two trees in step: the views, linked by superView and subViews, and the toolkit nodes that
 * draw for them. AttachUI enters a view in both and DetachUI takes it out of both. Views don't own
 * each other, so the destructor cuts the links in both directions. A view's node spans the
 * parent's client area, which is why pointer input is shifted to the parent's origin before it
 * reaches the node.
 */
#include "host/ui/ViewBase.h"

#include <algorithm>

ViewBase::~ViewBase() {
    DetachUI();
    // The subviews outlive this view; with a null parent their own DetachUI won't call into it
    // later.
    for (ViewBase* view : subViews) view->superView = nullptr;
}

boost::intrusive_ptr<UI_SubView> ViewBase::GetNode() const noexcept {
    return node;
}

PointT<int> ViewBase::OriginInFrame() const noexcept {
    // Adds up the rectangles' corners to the root: a view at (10, 5) in a parent at (20, 30)
    // starts at (30, 35).
    PointT<int> origin;
    for (const ViewBase* view = this; view; view = view->superView) {
        origin.x += view->rect.left;
        origin.y += view->rect.top;
    }
    return origin;
}

bool ViewBase::ContainsInFrame(PointT<float> point) const noexcept {
    const PointT<int> origin = OriginInFrame();
    return RectF{static_cast<float>(origin.x), static_cast<float>(origin.y),
                 static_cast<float>(origin.x + rect.Width()),
                 static_cast<float>(origin.y + rect.Height())}
        .Contains(point);
}

bool ViewBase::TakesPointer() const {
    return node && node->OwnNodesTakeInput();
}

bool ViewBase::AcceptsFocus() const {
    return TakesPointer();
}

host::InputResult ViewBase::HandlePointer(const host::PointerEvent& event) {
    if (!node) return host::InputResult::Ignored;
    // The view's node spans its parent's client area: its coordinates are the parent's.
    const PointT<int> base = superView ? superView->OriginInFrame() : PointT<int>{};
    host::PointerEvent inNode = event;
    inNode.point = {event.point.x - static_cast<float>(base.x),
                    event.point.y - static_cast<float>(base.y)};
    return node->PassPointer(inNode);
}

host::InputResult ViewBase::HandleWheel(const host::WheelEvent& event) {
    return node ? node->PassWheel(event) : host::InputResult::Ignored;
}

host::InputResult ViewBase::HandleKey(const host::KeyEvent& event) {
    return node ? node->PassKey(event) : host::InputResult::Ignored;
}

ViewBase::CommandClick ViewBase::ClickCommand(int) {
    return CommandClick::NotCarried;
}

void ViewBase::OverlayPointer(const host::PointerEvent&, const Rect&) {}

void ViewBase::OverlayKey(const host::KeyEvent&) {}

void ViewBase::AttachUI(ViewBase* parent, const boost::intrusive_ptr<host::ViewNode>& parentNode,
                        const Rect& parentClient, const Rect& bounds) {
    // Each attach makes a fresh node. The parent node takes its reference before newNode is moved
    // from, and a shown state set before creation is handed over here.
    auto newNode = host::ViewNode::Make();
    newNode->Place(ToRectF(parentClient));
    newNode->SetViewShown(shown);
    parentNode->Attach(newNode);
    if (parent) parent->subViews.push_back(this);
    superView = parent;
    node = std::move(newNode);
    rect = bounds;
    // Subviews kept through a DetachUI still have nodes inside the dropped one; they move to the
    // new node.
    for (ViewBase* view : subViews) {
        if (view->node) node->Attach(view->node);
    }
}

void ViewBase::DetachUI() noexcept {
    if (superView) {
        superView->ForgetSubView(this);
        superView = nullptr;
    }
    if (node) {
        // The parent node holds a reference too, so dropping only our own would leave the node
        // drawing there.
        host::ViewNode::Detach(node);
        node.reset();
    }
}

void ViewBase::PlaceView(const Rect& bounds) noexcept {
    rect = bounds;
    // The view's own node stays put, as it follows the parent's size and not this rectangle.
    for (ViewBase* view : subViews) {
        if (view->node) view->node->Place(ToRectF(ClientRect()));
    }
}

void ViewBase::SetShownState(bool show) noexcept {
    shown = show;
    if (node) node->SetViewShown(show);
}

void ViewBase::ForgetSubView(const ViewBase* view) noexcept {
    subViews.erase(std::remove(subViews.begin(), subViews.end(), view), subViews.end());
}
