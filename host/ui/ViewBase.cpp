#include "host/ui/ViewBase.h"

#include <algorithm>

ViewBase::~ViewBase() {
    DetachUI();
    for (ViewBase* view : subViews) view->superView = nullptr;
}

boost::intrusive_ptr<UI_SubView> ViewBase::GetNode() const noexcept { return node; }

PointT<int> ViewBase::OriginInFrame() const noexcept {
    PointT<int> origin;
    for (const ViewBase* view = this; view; view = view->superView) {
        origin.x += view->rect.left;
        origin.y += view->rect.top;
    }
    return origin;
}

void ViewBase::AttachUI(ViewBase* parent, const boost::intrusive_ptr<host::ViewNode>& parentNode,
                        const Rect& parentClient, const Rect& bounds) {
    auto newNode = host::ViewNode::Make();
    newNode->Place(ToRectF(parentClient));
    newNode->SetViewShown(shown);
    parentNode->Attach(newNode);
    if (parent) parent->subViews.push_back(this);
    superView = parent;
    node = std::move(newNode);
    rect = bounds;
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
        host::ViewNode::Detach(node);
        node.reset();
    }
}

void ViewBase::PlaceView(const Rect& bounds) noexcept {
    rect = bounds;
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
