#include "host/ui/WorkspaceFrame.h"

#include "host/draw/ColorManager.h"
#include "host/draw/DC.h"
#include "host/ui/TabView.h"
#include "host/ui/Workspace.h"

namespace {

constexpr float kFocusInset = 2.0f;
constexpr float kFocusWidth = 2.0f;

bool IsUnder(const ViewBase* view, const ViewBase* target) noexcept {
    for (const ViewBase* sub : view->GetSubViews()) {
        if (sub == target || IsUnder(sub, target)) return true;
    }
    return false;
}

bool ShownUpTo(const ViewBase* view, const ViewBase* top) noexcept {
    for (; view && view != top; view = view->GetSuperView()) {
        if (!view->IsCreated() || !view->IsShown()) return false;
    }
    return true;
}

}  // namespace

WorkspaceFrame::WorkspaceFrame(int width, int height)
    : width(width), height(height), root(host::ViewNode::Make()) {
    root->Place(ToRectF(GetClientRect()));
    root->SetViewShown(true);
}

WorkspaceFrame::~WorkspaceFrame() {
    if (tabView) tabView->frame = nullptr;
}

void WorkspaceFrame::Resize(int newWidth, int newHeight) {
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
    if (wasWide != (width >= height)) tabView->OrientationChangedSelf();
    tabView->SetBounds(GetClientRect());
}

Inkvane& WorkspaceFrame::LayoutAndPaint() {
    root->UI_Layout();
    inkvane = std::make_unique<Inkvane>(Workspace::Instance().GetDrawSupplier(),
                                        ToRectF(GetClientRect()));
    if (tabView && tabView->IsCreated()) PaintView(tabView, *inkvane);
    root->UI_Draw(inkvane.get());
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
    if (!focused || !tabView || !IsUnder(tabView, focused)) return nullptr;
    return ShownUpTo(focused, tabView) ? focused : nullptr;
}

void WorkspaceFrame::PaintOverlays(ViewBase* view, Inkvane& context) {
    if (!view->IsCreated() || !view->IsShown()) return;
    if (auto* subView = dynamic_cast<SubView*>(view)) {
        subView->PaintOverlaySelf(context, GetClientRect());
    }
    const std::vector<ViewBase*> subViews = view->GetSubViews();
    for (ViewBase* child : subViews) PaintOverlays(child, context);
}

void WorkspaceFrame::PaintView(ViewBase* view, Inkvane& context) {
    if (!view->IsCreated() || !view->IsShown()) return;
    const Rect r = view->GetRect();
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
        tabView->PostProcessFlyoutMenuSelf(items);
    }
    return items;
}

void WorkspaceFrame::Place(TabView* view) {
    if (tabView && tabView != view) tabView->frame = nullptr;
    tabView = view;
    view->frame = this;
}

void WorkspaceFrame::Forget(TabView* view) noexcept {
    if (tabView != view) return;
    tabView->frame = nullptr;
    tabView = nullptr;
}

void WorkspaceFrame::ReadStackedDimensions(bool resize) {
    if (!tabView) return;
    stacked.height = tabView->GetStackedDimensionHeight();
    stacked.heightMin = tabView->GetStackedDimensionHeightMin();
    stacked.heightMax = tabView->GetStackedDimensionHeightMax();
    stacked.resize = resize;
    ++stacked.reads;
}
