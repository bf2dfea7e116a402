#pragma once

#include <boost/intrusive_ptr.hpp>
#include <vector>

#include "host/core/HostApi.h"
#include "host/draw/Geometry.h"
#include "host/ui/ViewNode.h"

class UI_SubView;

// The framework's view tree: a view's place under its parent view, its rectangle in the
// parent's coordinates, its visibility and its toolkit node. A view that goes away, destroyed
// or simply deleted, leaves no pointer to itself in its parent, and its node leaves the parent's
// node.
class HOST_API ViewBase {
public:
    ViewBase() = default;
    ViewBase(const ViewBase&) = delete;
    ViewBase& operator=(const ViewBase&) = delete;
    virtual ~ViewBase();

    ViewBase* GetSuperView() const noexcept { return superView; }
    const std::vector<ViewBase*>& GetSubViews() const noexcept { return subViews; }
    // In the parent's coordinates.
    Rect GetRect() const noexcept { return rect; }
    // (0, 0, width, height).
    Rect ClientRect() const noexcept { return {0, 0, rect.Width(), rect.Height()}; }
    bool IsShown() const noexcept { return shown; }
    bool IsCreated() const noexcept { return node != nullptr; }
    // The view's toolkit node; null until the view is created. Nodes added to it are placed in
    // the parent view's coordinates, as the view's rectangle is.
    boost::intrusive_ptr<UI_SubView> GetNode() const noexcept;

    // Whether the view has asked to be painted again since it was last painted.
    bool NeedsRepaint() const noexcept { return needsRepaint; }
    // The view's top-left corner in the coordinates of the frame at the root of its tree.
    PointT<int> OriginInFrame() const noexcept;

protected:
    // Puts the view under superView (null for a frame's tab view) with a new node in
    // parentNode, which spans parentClient.
    void AttachUI(ViewBase* superView, const boost::intrusive_ptr<host::ViewNode>& parentNode,
                  const Rect& parentClient, const Rect& bounds);
    // Takes the view and its node out of their parents and drops the node. The view's own
    // subviews stay under it, their nodes inside the dropped node.
    void DetachUI() noexcept;
    // A new rectangle; the nodes of the subviews follow the new client area.
    void PlaceView(const Rect& bounds) noexcept;
    void SetShownState(bool show) noexcept;
    void SetNeedsRepaint(bool needed) noexcept { needsRepaint = needed; }
    const boost::intrusive_ptr<host::ViewNode>& ViewNodeOf() const noexcept { return node; }

private:
    void ForgetSubView(const ViewBase* view) noexcept;

    ViewBase* superView = nullptr;
    std::vector<ViewBase*> subViews;
    Rect rect;
    bool shown = false;
    bool needsRepaint = false;
    boost::intrusive_ptr<host::ViewNode> node;
};
