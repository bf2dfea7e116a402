#include "host/ui/WorkspaceFrame.h"

#include "host/draw/DC.h"
#include "host/ui/TabView.h"
#include "host/ui/Workspace.h"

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
    return *inkvane;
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
