#pragma once

#include <boost/intrusive_ptr.hpp>

#include "host/core/HostApi.h"
#include "host/toolkit/UI_SubView.h"

class ViewBase;
class WorkspaceFrame;

namespace host {

// The toolkit node behind a framework view. It spans its parent view's client area, so that the
// nodes a module adds to its view are placed in the coordinates its view rectangles use. It draws
// nothing itself and hides what it holds while its view is hidden. The framework places, shows
// and links these nodes itself, without going through the module-facing calls.
class HOST_API ViewNode : public UI_SubView {
public:
    static boost::intrusive_ptr<ViewNode> Make();

    // UI_NodeBase:
    void UI_Draw(Inkvane* context) const override;
    // Input reaches a view's node through its view only.
    bool UI_TakesInput() const override { return false; }

protected:
    ~ViewNode() override = default;

private:
    // The framework's own calls on its nodes, beside which the module has only the recorded ones.
    friend class ::ViewBase;
    friend class ::WorkspaceFrame;

    ViewNode() = default;

    void SetViewShown(bool shown) noexcept { viewShown = shown; }
    bool IsViewShown() const noexcept { return viewShown; }
    void Place(const RectF& rect) noexcept { PlaceNode(rect); }
    RectF Placement() const noexcept { return PlacedRect(); }

    // Makes child the last child of this node.
    void Attach(const boost::intrusive_ptr<ViewNode>& child);
    // Takes child out of whatever node holds it.
    static void Detach(const boost::intrusive_ptr<ViewNode>& child) noexcept;

    // The view's own input: what the nodes the view holds take, leaving out the nodes of its
    // subviews, which take their input through their own views. Points are in this node's
    // coordinates, those of the view's parent.
    bool OwnNodesTakeInput() const { return UI_Node::UI_TakesInput(); }
    InputResult PassPointer(const PointerEvent& event) { return UI_Node::UI_Pointer(event); }
    InputResult PassWheel(const WheelEvent& event) { return UI_Node::UI_Wheel(event); }
    InputResult PassKey(const KeyEvent& event) { return UI_Node::UI_Key(event); }

    bool viewShown = false;
};

}  // namespace host
