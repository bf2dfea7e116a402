#include "host/ui/ViewNode.h"

namespace host {

boost::intrusive_ptr<ViewNode> ViewNode::Make() {
    boost::intrusive_ptr<ViewNode> node(new ViewNode);
    // The node itself always takes part in drawing; its view's visibility is viewShown.
    node->UI_Show(true);
    return node;
}

void ViewNode::Attach(const boost::intrusive_ptr<ViewNode>& child) { AdoptChild(child); }

void ViewNode::Detach(const boost::intrusive_ptr<ViewNode>& child) noexcept {
    if (!child || !child->GetParentNode()) return;
    // A node leaves its parent when another adopts it; a holding node that goes away at once
    // lets it go for good.
    try {
        boost::intrusive_ptr<ViewNode> holder(new ViewNode);
        holder->AdoptChild(child);
    } catch (...) {
        // Only the holder's allocation can fail; the child then stays where it was.
    }
}

void ViewNode::UI_Draw(Inkvane* context) const {
    if (viewShown) DrawChildren(context);
}

NodeDescription ViewNode::DescribeForTesting() const {
    NodeDescription description;
    description.kind = "view";
    return description;
}

}  // namespace host
