/*
 * Runs the life of a nested view: creation under a parent, showing, moving, repainting and
 * teardown, with an overridable hook at each stage. It also passes commands and status queries up
 * the chain of commanders until one answers or the chain ends at the CommandHandler defaults.
 */
#include "host/ui/SubView.h"

#include "host/core/CallLog.h"

namespace {

host::CallArgs RectArgs(const void* view, const Rect& r) {
    return {{"view", host::ObjectName(view)},
            {"left", std::int64_t{r.left}},
            {"top", std::int64_t{r.top}},
            {"right", std::int64_t{r.right}},
            {"bottom", std::int64_t{r.bottom}}};
}

}  // namespace

SubView::SubView(Commander* commander) : commander(commander) {}

SubView::~SubView() = default;

void SubView::Create(ViewBase* parent, const Rect& bounds) {
    host::RecordCall("SubView::Create", [&] {
        auto args = RectArgs(this, bounds);
        args.emplace_back("parent", host::ObjectName(parent));
        return args;
    });
    // Checked before any teardown, so a call with an unusable parent throws and leaves the view's
    // existing UI as it was.
    if (!parent || !parent->IsCreated()) {
        throw host::HostError("SubView::Create: the parent view has no UI");
    }
    // Destroy is virtual, so a derived class's own teardown runs here.
    if (IsCreated()) Destroy();
    // The parent's node is a framework node: only the framework makes view UI.
    auto parentNode =
        boost::intrusive_ptr<host::ViewNode>(static_cast<host::ViewNode*>(parent->GetNode().get()));
    AttachUI(parent, parentNode, parent->ClientRect(), bounds);
    RunCreateSelf(bounds);
}

void SubView::RunCreateSelf(const Rect& bounds) {
    try {
        CreateSelf(bounds);
    } catch (...) {
        // DestroySelf is not called on this path: a CreateSelf that throws must clean up its own
        // partial work.
        DetachUI();
        throw;
    }
    SetNeedsRepaint(true);
}

void SubView::Show(bool show) {
    host::RecordCall("SubView::Show", [&] {
        return host::CallArgs{{"view", host::ObjectName(this)}, {"show", show}};
    });
    SetShownState(show);
    // Hiding asks for no repaint of this view here.
    if (show) SetNeedsRepaint(true);
}

void SubView::SetBounds(const Rect& bounds) {
    host::RecordCall("SubView::SetBounds", [&] { return RectArgs(this, bounds); });
    // The placement is updated even for a view without UI; only the hook and the repaint need one.
    PlaceView(bounds);
    if (IsCreated()) {
        BoundsChangedSelf(bounds);
        SetNeedsRepaint(true);
    }
}

void SubView::Destroy() {
    host::RecordInfallibleCall("SubView::Destroy", [&] {
        return host::CallArgs{{"view", host::ObjectName(this)}};
    });
    if (!IsCreated()) return;
    // The hook runs while the UI still exists, so an override can still use it. DetachUI must stay
    // after it.
    DestroySelf();
    DetachUI();
}

void SubView::Invalidate() {
    host::RecordCall("SubView::Invalidate", [&] {
        return host::CallArgs{{"view", host::ObjectName(this)}};
    });
    SetNeedsRepaint(true);
}

int SubView::GetStackedDimensionHeight() {
    return 0;
}
int SubView::GetStackedDimensionHeightMax() {
    return 0;
}
int SubView::GetStackedDimensionHeightMin() {
    return 0;
}

bool SubView::FindCommandStatus(int id, bool& enabled, bool& checked, MenuMark& mark,
                                UString& text) {
    // A view may be its own commander. Without the second test the call would come straight back
    // here and recurse without end.
    if (commander && commander != this) {
        return commander->FindCommandStatus(id, enabled, checked, mark, text);
    }
    return CommandHandler::FindCommandStatus(id, enabled, checked, mark, text);
}

bool SubView::ObeyCommand(const Command& command) {
    if (commander && commander != this) return commander->ObeyCommand(command);
    // The qualified call skips virtual dispatch and ends the chain at the default answer.
    return CommandHandler::ObeyCommand(command);
}

void SubView::CreateSelf(const Rect&) {}
void SubView::DestroySelf() {}
void SubView::BoundsChangedSelf(const Rect&) {}
void SubView::PaintSelf(DC&) {}

void SubView::PaintOverlaySelf(Inkvane&, const Rect&) {}
