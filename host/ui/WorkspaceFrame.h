#pragma once

#include <boost/intrusive_ptr.hpp>
#include <memory>
#include <vector>

#include "host/core/HostApi.h"
#include "host/core/UString.h"
#include "host/draw/Geometry.h"
#include "host/draw/Inkvane.h"
#include "host/ui/ViewNode.h"

class TabView;
class ViewBase;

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
    // The view with the keyboard focus, whose focus mark the frame draws; null for none. A view
    // that is gone, hidden or outside the panel has no focus.
    void SetFocusedView(ViewBase* view) noexcept { focused = view; }
    ViewBase* GetFocusedView() const noexcept;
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

    int width;
    int height;
    TabView* tabView = nullptr;
    ViewBase* focused = nullptr;  // compared, never followed, until found under the panel
    boost::intrusive_ptr<host::ViewNode> root;
    std::unique_ptr<Inkvane> inkvane;
    StackedDimensions stacked;
};
