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
    // Whether a point in the frame's coordinates lies on the view.
    bool ContainsInFrame(PointT<float> point) const noexcept;

    // Input the frame routes to the view, points in the frame's coordinates. By default a view
    // hands it to the first of its own toolkit nodes that takes input (a list, say), in that
    // node's coordinates; a view without such a node takes none.
    virtual bool TakesPointer() const;
    virtual bool AcceptsFocus() const;
    virtual host::InputResult HandlePointer(const host::PointerEvent& event);
    virtual host::InputResult HandleWheel(const host::WheelEvent& event);
    virtual host::InputResult HandleKey(const host::KeyEvent& event);
    // Carries out the action a release answered with InputResult::Activate.
    virtual void Activate() {}
    // A click on the control that carries commandID, made without a pointer, as a script or an
    // accessibility tool makes it. NotCarried when the view shows no such control.
    enum class CommandClick { NotCarried, Disabled, Done };
    virtual CommandClick ClickCommand(int commandID);

    // A list or menu the view shows over the whole frame: while it is open it takes every press
    // and key, in the frame's coordinates, and the wheel does nothing.
    virtual bool IsOverlayOpen() const { return false; }
    virtual void OverlayPointer(const host::PointerEvent& event, const Rect& frameArea);
    virtual void OverlayKey(const host::KeyEvent& event);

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
