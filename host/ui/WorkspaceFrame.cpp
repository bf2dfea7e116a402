/*
 * Paints one panel's view tree into a drawing surface and routes input to its views. A press goes
 * to an open overlay if there is one, or else to the deepest view under the point, which may grab
 * the pointer and take the focus; moves and the release then follow the grab, and keys follow the
 * focus. tabView, focused and grabbed are plain pointers, so the last two are looked up in the
 * tree again before use. While a message box is open, dispatched input is refused.
 */
#include "host/ui/WorkspaceFrame.h"

#include "host/draw/DC.h"
#include "host/draw/Theme.h"
#include "host/ui/MessageBox.h"
#include "host/ui/TabView.h"
#include "host/ui/Workspace.h"

namespace {

constexpr float kFocusInset = 2.0f;
constexpr float kFocusWidth = 2.0f;

// Searches below view, which does not count as being under itself. target is only compared and not
// read, so it may be a pointer to a view that has gone.
bool IsUnder(const ViewBase* view, const ViewBase* target) noexcept {
    for (const ViewBase* sub : view->GetSubViews()) {
        if (sub == target || IsUnder(sub, target)) return true;
    }
    return false;
}

// One hidden or uncreated parent on the way up is enough to make the answer false. top itself
// isn't tested.
bool ShownUpTo(const ViewBase* view, const ViewBase* top) noexcept {
    for (; view && view != top; view = view->GetSuperView()) {
        if (!view->IsCreated() || !view->IsShown()) return false;
    }
    return true;
}

// Lists parents before their subviews: A with a subview A1, then B, gives A, A1, B. Hit testing
// and the focus ring depend on this order.
void CollectViews(ViewBase* view, std::vector<ViewBase*>& views) {
    for (ViewBase* sub : view->GetSubViews()) {
        views.push_back(sub);
        CollectViews(sub, views);
    }
}

}  // namespace

WorkspaceFrame::WorkspaceFrame(int width, int height)
    : width(width), height(height), root(host::ViewNode::Make()) {
    root->Place(ToRectF(GetClientRect()));
    // A node starts out hidden and would draw none of its children.
    root->SetViewShown(true);
}

WorkspaceFrame::~WorkspaceFrame() {
    // The tab view outlives the frame and must not keep a pointer to it.
    if (tabView) tabView->frame = nullptr;
}

void WorkspaceFrame::Resize(int newWidth, int newHeight) {
    // Taken before the size changes. A square counts as wide, so 800 x 600 to 500 x 500 is no
    // change of orientation, while 800 x 600 to 600 x 800 is.
    const bool wasWide = width >= height;
    width = newWidth;
    height = newHeight;
    root->Place(ToRectF(GetClientRect()));
    // The panel's node spans the frame, as the node of any view spans its parent's client
    // area; it clips what the panel's views draw, so it takes the new size too.
    for (const auto& child : root->GetChildren()) {
        if (auto* node = dynamic_cast<host::ViewNode*>(child.get())) {
            node->Place(ToRectF(GetClientRect()));
        }
    }
    if (!tabView || !tabView->IsCreated()) return;
    // The panel hears of the new orientation before it gets its new bounds.
    if (wasWide != (width >= height)) tabView->OrientationChangedSelf();
    tabView->SetBounds(GetClientRect());
}

Inkvane& WorkspaceFrame::LayoutAndPaint() {
    root->UI_Layout();
    // Replaces the previous surface, so a reference returned by an earlier call ends here.
    inkvane = std::make_unique<Inkvane>(Workspace::Instance().GetDrawSupplier(),
                                        ToRectF(GetClientRect()));
    // Painting goes in layers: what the views paint themselves, their toolkit nodes, the focus
    // mark, and the open lists over everything.
    if (tabView && tabView->IsCreated()) PaintView(tabView, *inkvane);
    root->UI_Draw(inkvane.get());
    // Tested again, since PaintView has run the views' own code in between.
    if (tabView && tabView->IsCreated()) {
        if (const ViewBase* view = GetFocusedView()) {
            const PointT<int> origin = view->OriginInFrame();
            const Rect r = view->GetRect();
            const RectF mark{static_cast<float>(origin.x) + kFocusInset,
                             static_cast<float>(origin.y) + kFocusInset,
                             static_cast<float>(origin.x + r.Width()) - kFocusInset,
                             static_cast<float>(origin.y + r.Height()) - kFocusInset};
            inkvane->StrokeRect(mark, host::ThemeColor(kColor_Selection), kFocusWidth);
        }
        PaintOverlays(tabView, *inkvane);
    }
    return *inkvane;
}

ViewBase* WorkspaceFrame::GetFocusedView() const noexcept {
    // The focus is kept when its view is hidden or leaves the panel; it merely isn't reported
    // until the view is back and shown.
    if (!focused || !tabView || !IsUnder(tabView, focused)) return nullptr;
    return ShownUpTo(focused, tabView) ? focused : nullptr;
}

std::vector<ViewBase*> WorkspaceFrame::PanelViews() const {
    std::vector<ViewBase*> views;
    if (tabView) CollectViews(tabView, views);
    return views;
}

ViewBase* WorkspaceFrame::ViewAt(PointT<float> point) const {
    const std::vector<ViewBase*> views = PanelViews();
    // Subviews come after their parents: the last one under the point is the deepest.
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        ViewBase* view = *it;
        // Among overlapping siblings the later one wins. A view that takes no pointer lets the
        // press through to what lies beneath it.
        if (view->TakesPointer() && ShownUpTo(view, tabView) && view->ContainsInFrame(point))
            return view;
    }
    return nullptr;
}

ViewBase* WorkspaceFrame::OpenOverlay() const {
    for (ViewBase* view : PanelViews()) {
        if (view->IsOverlayOpen()) return view;
    }
    return nullptr;
}

bool WorkspaceFrame::Dispatch(const host::PointerEvent& event) {
    using host::InputResult;
    using Kind = host::PointerEvent::Kind;
    if (host::IsMessageBoxOpen()) return false;
    // Only a view that grabbed the press gets moves and the release, wherever the pointer is by
    // then.
    if (event.kind != Kind::Press) {
        ViewBase* view = grabbed;
        if (!view) return false;
        // The grab ends before the view is called, as its handler or action may start another one;
        // the local copy still names the target.
        if (event.kind == Kind::Release) grabbed = nullptr;
        // The grabbed view may have gone meanwhile: it is followed only when still there.
        if (!tabView || !IsUnder(tabView, view)) {
            grabbed = nullptr;
            return false;
        }
        if (view->HandlePointer(event) == InputResult::Activate) {
            // The release shows before the action, which may open a modal box.
            LayoutAndPaint();
            view->Activate();
        }
        return true;
    }
    // An open list takes the press: an item is chosen, anywhere else closes it.
    if (ViewBase* overlay = OpenOverlay()) {
        overlay->OverlayPointer(event, GetClientRect());
        return true;
    }
    ViewBase* view = ViewAt(event.point);
    if (!view) return false;
    // A press on a view that doesn't accept focus leaves the focus where it was.
    if (view->AcceptsFocus()) focused = view;
    if (view->HandlePointer(event) == InputResult::Grab) grabbed = view;
    return true;
}

bool WorkspaceFrame::Dispatch(const host::WheelEvent& event) {
    if (host::IsMessageBoxOpen() || OpenOverlay()) return false;
    // Views are asked in tree order, parents first, until one does not ignore the wheel.
    for (ViewBase* view : PanelViews()) {
        if (view->HandleWheel(event) != host::InputResult::Ignored) return true;
    }
    return false;
}

bool WorkspaceFrame::Dispatch(const host::KeyEvent& event) {
    using Key = host::InputKey;
    if (host::IsMessageBoxOpen()) return false;
    if (ViewBase* overlay = OpenOverlay()) {
        overlay->OverlayKey(event);
        // The overlay uses up keys it has no use for as well, so Tab can't move the focus behind
        // an open list.
        return true;
    }
    if (event.key == Key::Tab || event.key == Key::BackTab) {
        // Back is either BackTab or Tab with Shift held; both forms are handled.
        MoveFocus(event.key == Key::Tab && !event.modifiers.Has(kModifierShift));
        return true;
    }
    ViewBase* view = GetFocusedView();
    return view && view->HandleKey(event) != host::InputResult::Ignored;
}

ViewBase::CommandClick WorkspaceFrame::ClickCommand(int commandID) {
    for (ViewBase* view : PanelViews()) {
        const ViewBase::CommandClick done = view->ClickCommand(commandID);
        // The first view that carries the command settles it, even when its answer is Disabled.
        if (done != ViewBase::CommandClick::NotCarried) return done;
    }
    return ViewBase::CommandClick::NotCarried;
}

void WorkspaceFrame::MoveFocus(bool forward) {
    std::vector<ViewBase*> ring;
    for (ViewBase* view : PanelViews()) {
        if (ShownUpTo(view, tabView) && view->AcceptsFocus()) ring.push_back(view);
    }
    if (ring.empty()) return;
    const ViewBase* current = GetFocusedView();
    // An index one past the end means that no view in the ring has the focus; Tab then starts at
    // the first view and going back starts at the last.
    std::size_t at = ring.size();
    for (std::size_t i = 0; i < ring.size(); ++i) {
        if (ring[i] == current) at = i;
    }
    std::size_t next = 0;
    if (at == ring.size()) {
        next = forward ? 0 : ring.size() - 1;
    } else {
        // With three views, forward from 2 gives 3 % 3 = 0 and back from 0 gives 2 % 3 = 2. The
        // size is added before 1 is taken off because the index is unsigned.
        next = forward ? (at + 1) % ring.size() : (at + ring.size() - 1) % ring.size();
    }
    focused = ring[next];
}

void WorkspaceFrame::PaintOverlays(ViewBase* view, Inkvane& context) {
    if (!view->IsCreated() || !view->IsShown()) return;
    if (auto* subView = dynamic_cast<SubView*>(view)) {
        // No Push here, unlike PaintView: overlays are drawn in the frame's coordinates and may
        // reach beyond their view.
        subView->PaintOverlaySelf(context, GetClientRect());
    }
    const std::vector<ViewBase*> subViews = view->GetSubViews();
    for (ViewBase* child : subViews) PaintOverlays(child, context);
}

void WorkspaceFrame::PaintView(ViewBase* view, Inkvane& context) {
    if (!view->IsCreated() || !view->IsShown()) return;
    const Rect r = view->GetRect();
    // Moves the origin to the view's corner, so PaintSelf draws from (0, 0). Each Push needs the
    // Pop at the end, which is why the early return comes before it.
    context.Push(static_cast<float>(r.left), static_cast<float>(r.top), ToRectF(r));
    if (auto* subView = dynamic_cast<SubView*>(view)) {
        DC dc(&context, 1.0f);
        subView->PaintSelf(dc);
        subView->SetNeedsRepaint(false);
    }
    // A view may add or remove subviews while it paints; paint from a snapshot.
    const std::vector<ViewBase*> subViews = view->GetSubViews();
    for (ViewBase* child : subViews) PaintView(child, context);
    context.Pop();
}

std::vector<UString> WorkspaceFrame::ShowFlyoutMenu() {
    std::vector<UString> items;
    if (tabView) {
        items.push_back(tabView->GetTitle());
        // The title is already in the list, so the panel can add to it or change it. Without a
        // panel the list stays empty.
        tabView->PostProcessFlyoutMenuSelf(items);
    }
    return items;
}

void WorkspaceFrame::Place(TabView* view) {
    // The replaced panel loses its link back, so that a frame and its panel point at each other or
    // not at all.
    if (tabView && tabView != view) tabView->frame = nullptr;
    tabView = view;
    view->frame = this;
}

void WorkspaceFrame::Forget(TabView* view) noexcept {
    // A panel that has already been replaced must not remove its successor.
    if (tabView != view) return;
    tabView->frame = nullptr;
    tabView = nullptr;
}

void WorkspaceFrame::ReadStackedDimensions(bool resize) {
    // Without a panel the earlier values stay and reads doesn't go up.
    if (!tabView) return;
    stacked.height = tabView->GetStackedDimensionHeight();
    stacked.heightMin = tabView->GetStackedDimensionHeightMin();
    stacked.heightMax = tabView->GetStackedDimensionHeightMax();
    stacked.resize = resize;
    ++stacked.reads;
}
