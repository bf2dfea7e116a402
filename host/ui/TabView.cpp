/*
 * Ties a panel to the workspace frame it fills. Create places the panel in the frame, attaches its
 * UI to the frame's root node, runs CreateSelf and then has the frame read the stacked heights.
 * Destroying the UI and leaving the frame are separate steps, so a panel can lose its UI and keep
 * its place.
 */
#include "host/ui/TabView.h"

#include "host/core/CallLog.h"
#include "host/ui/WorkspaceFrame.h"

TabView::TabView(Commander* commander) : SubView(commander) {}

TabView::~TabView() {
    // Keeps the frame from holding a pointer to a deleted panel.
    if (frame) frame->Forget(this);
}

void TabView::Create(const UString& handlerID, const UString& title, WorkspaceFrame* frame,
                     bool activate) {
    host::RecordCall("TabView::Create", [&] {
        return host::CallArgs{{"view", host::ObjectName(this)},
                              {"handlerID", host::ToUTF8(handlerID)},
                              {"title", host::ToUTF8(title)},
                              {"frame", host::ObjectName(frame)},
                              {"activate", activate}};
    });
    if (!frame) throw host::HostError("TabView::Create: no frame");
    // Flags of 0 drop the old UI without making the frame forget the panel.
    if (IsCreated()) Destroy(0);
    this->handlerID = handlerID;
    this->title = title;
    // Here frame is the parameter, which hides the member of the same name; this class never
    // assigns that member itself.
    frame->Place(this);
    SetShownState(true);
    // There is no parent view: the panel hangs from the frame's root node and covers the whole
    // client rectangle.
    AttachUI(nullptr, frame->RootNode(), frame->GetClientRect(), frame->GetClientRect());
    try {
        RunCreateSelf(frame->GetClientRect());
    } catch (...) {
        // RunCreateSelf has already detached the UI when it rethrows, so what remains is to undo
        // Place.
        frame->Forget(this);
        throw;
    }
    // Comes after CreateSelf, so the heights reported can depend on what that hook built.
    frame->ReadStackedDimensions(false);
}

void TabView::Destroy(DestroyFlags flags) {
    host::RecordInfallibleCall("TabView::Destroy", [&] {
        return host::CallArgs{{"view", host::ObjectName(this)}, {"flags", std::int64_t{flags}}};
    });
    if (IsCreated()) {
        DestroySelf();
        DetachUI();
    }
    // Outside the IsCreated test, so a panel destroyed earlier with 0 can still be removed from
    // its frame by a later call with kDestroyFlags_RemoveFromFrame.
    if ((flags & kDestroyFlags_RemoveFromFrame) && frame) frame->Forget(this);
}

// Callers that know only SubView, such as SubView::Create, arrive here and leave the panel in its
// frame.
void TabView::Destroy() { Destroy(0); }

void TabView::EnableDoubleBuffering(bool enable) {
    host::RecordCall("TabView::EnableDoubleBuffering", [&] {
        return host::CallArgs{{"view", host::ObjectName(this)}, {"enable", enable}};
    });
    doubleBuffered = enable;
}

void TabView::UpdateStackedDimensions(bool resize) {
    host::RecordCall("TabView::UpdateStackedDimensions", [&] {
        return host::CallArgs{{"view", host::ObjectName(this)}, {"resize", resize}};
    });
    // A panel that is not the frame's current tab view is ignored, so it cannot affect the height
    // of another one.
    if (frame && frame->GetTabView() == this) frame->ReadStackedDimensions(resize);
}

bool TabView::FindCommandStatus(int id, bool& enabled, bool& checked, MenuMark& mark,
                                UString& text) {
    return SubView::FindCommandStatus(id, enabled, checked, mark, text);
}

bool TabView::ObeyCommand(const Command& command) { return SubView::ObeyCommand(command); }

ViewBase* TabView::GetParent() { return GetSuperView(); }

int TabView::GetStackedDimensionHeight() { return SubView::GetStackedDimensionHeight(); }
int TabView::GetStackedDimensionHeightMax() { return SubView::GetStackedDimensionHeightMax(); }
int TabView::GetStackedDimensionHeightMin() { return SubView::GetStackedDimensionHeightMin(); }

void TabView::OrientationChangedSelf() {}
void TabView::BoundsChangedSelf(const Rect&) {}
void TabView::PaintSelf(DC&) {}
void TabView::DestroySelf() {}
void TabView::PostProcessFlyoutMenuSelf(std::vector<UString>&) {}
void TabView::CreateSelf(const Rect&) {}
