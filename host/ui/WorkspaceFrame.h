#pragma once

#include <boost/intrusive_ptr.hpp>
#include <memory>
#include <vector>

#include "host/core/HostApi.h"
#include "host/core/UString.h"
#include "host/draw/Geometry.h"
#include "host/draw/Inkvane.h"
#include "host/toolkit/UI_InputEvent.h"
#include "host/ui/ViewBase.h"
#include "host/ui/ViewNode.h"

class TabView;

// A frame of the workspace: a window area of a given size that holds one panel. The host drives
// it: it resizes it, and on each paint lays out the toolkit nodes, has every shown view paint
// itself (parents before their subviews) and then draws the nodes over what the views painted.
class HOST_API WorkspaceFrame {
public:
    WorkspaceFrame(int width, int height);
    WorkspaceFrame(const WorkspaceFrame&) = delete;
    WorkspaceFrame& operator=(const WorkspaceFrame&) = delete;
    ~WorkspaceFrame();

    Rect GetClientRect() const noexcept { return {0, 0, width, height}; }
    TabView* GetTabView() const noexcept { return tabView; }

    // A new size; the panel gets it as its bounds, hearing OrientationChangedSelf first when the
    // frame turns between wider and higher.
    void Resize(int width, int height);
    // Lays out, paints and draws into a new context, which the frame keeps until the next paint.
    Inkvane& LayoutAndPaint();
    const Inkvane* GetInkvane() const noexcept { return inkvane.get(); }
    Inkvane* GetInkvane() noexcept { return inkvane.get(); }
    // The view with the keyboard focus, whose focus mark the frame draws; null for none. A view
    // that is gone, hidden or outside the panel has no focus.
    void SetFocusedView(ViewBase* view) noexcept { focused = view; }
    ViewBase* GetFocusedView() const noexcept;

    // Input from the window system or a script, in the frame's coordinates; each answers
    // whether a view took it. A press goes to the deepest shown view under it that takes the
    // pointer, which gets the focus when it accepts it; a view that answers the press with a
    // grab gets the motion and the release that follow, wherever they are. A press addressed to
    // a row, and the wheel, go to the first of the panel's views that takes them. Keys go to the
    // focused view, but Tab and BackTab (or Shift+Tab) move the focus among the shown views that
    // accept it, in the panel's order. While a view's list is open over the frame it takes the
    // presses and keys and the wheel does nothing; while a message box is open the panel takes
    // nothing.
    bool Dispatch(const host::PointerEvent& event);
    bool Dispatch(const host::WheelEvent& event);
    bool Dispatch(const host::KeyEvent& event);
    // A click without a pointer on the control of the panel that carries commandID.
    ViewBase::CommandClick ClickCommand(int commandID);
    // Every view under the panel, parents before their subviews.
    std::vector<ViewBase*> PanelViews() const;

    // Opens the tab's flyout menu, letting the panel adjust the items.
    std::vector<UString> ShowFlyoutMenu();

    struct StackedDimensions {
        int height = 0;
        int heightMin = 0;
        int heightMax = 0;
        bool resize = false;
        int reads = 0;  // times the panel's stacked height was read
    };
    const StackedDimensions& GetStackedDimensions() const noexcept { return stacked; }

    // The node that holds the panel's node.
    const boost::intrusive_ptr<host::ViewNode>& RootNode() const noexcept { return root; }

private:
    friend class TabView;

    void Place(TabView* view);
    void Forget(TabView* view) noexcept;
    void ReadStackedDimensions(bool resize);
    void PaintView(ViewBase* view, Inkvane& context);
    void PaintOverlays(ViewBase* view, Inkvane& context);
    ViewBase* ViewAt(PointT<float> point) const;
    ViewBase* OpenOverlay() const;
    void MoveFocus(bool forward);

    int width;
    int height;
    TabView* tabView = nullptr;
    ViewBase* focused = nullptr;  // compared, never followed, until found under the panel
    ViewBase* grabbed = nullptr;  // the same
    boost::intrusive_ptr<host::ViewNode> root;
    std::unique_ptr<Inkvane> inkvane;
    StackedDimensions stacked;
};
