#include "host/ui/ViewNode.h"

namespace host {

boost::intrusive_ptr<ViewNode> ViewNode::Make() {
    boost::intrusive_ptr<ViewNode> node(new ViewNode);
    // The node itself always takes part in drawing; its view's visibility is viewShown.
    node->ShowNode(true);
    return node;
}

void ViewNode::Attach(const boost::intrusive_ptr<ViewNode>& child) {
    AdoptChild(child);
}

void ViewNode::Detach(const boost::intrusive_ptr<ViewNode>& child) noexcept {
    if (!child) return;
    if (auto* parent = dynamic_cast<ViewNode*>(child->GetParentNode())) {
        parent->DetachChild(child.get());
    }
}

void ViewNode::UI_Draw(Inkvane* context) const {
    if (viewShown) DrawChildren(context);
}

}  // namespace host
