#pragma once

#include "host/core/Allocator.h"
#include "host/core/HostApi.h"
#include "host/core/UString.h"
#include "host/ui/SubView.h"

class WorkspaceFrame;

// How TabView::Destroy takes a panel down.
using DestroyFlags = unsigned;
// The frame lets go of the panel as well; without it the frame keeps the panel, to create again.
inline constexpr DestroyFlags kDestroyFlags_RemoveFromFrame = 1;

// A panel: the view that fills a workspace frame. A handler makes it with new and deletes it
// through the virtual destructor; deleting a panel that was not destroyed takes it out of its
// frame.
class HOST_API TabView : public SubView, public host::HostAllocated {
public:
    explicit TabView(Commander* commander);
    ~TabView() override;

    // Places the panel in frame over the frame's client rectangle, shows it and calls
    // CreateSelf; then the frame reads the panel's stacked height.
    void Create(const UString& handlerID, const UString& title, WorkspaceFrame* frame,
                bool activate);
    // Calls DestroySelf and takes the panel's UI out of its frame.
    void Destroy(DestroyFlags flags);
    void EnableDoubleBuffering(bool enable);
    // Has the frame read the stacked height again; resize says the frame may change its height
    // to fit.
    void UpdateStackedDimensions(bool resize);

    WorkspaceFrame* GetFrame() const noexcept { return frame; }
    const UString& GetHandlerID() const noexcept { return handlerID; }
    const UString& GetTitle() const noexcept { return title; }
    bool IsDoubleBuffered() const noexcept { return doubleBuffered; }

    // CommandHandler:
    bool FindCommandStatus(int id, bool& enabled, bool& checked, MenuMark& mark,
                           UString& text) override;
    bool ObeyCommand(const Command& command) override;
    // SubView:
    void Destroy() override;

    // The view the panel stands in; a panel placed in a frame has none.
    virtual ViewBase* GetParent();

    // SubView:
    int GetStackedDimensionHeight() override;
    int GetStackedDimensionHeightMax() override;
    int GetStackedDimensionHeightMin() override;

protected:
    // Heard when the frame turns from wider than high to higher than wide, or back, before the
    // BoundsChangedSelf of that resize.
    virtual void OrientationChangedSelf();
    // SubView:
    void BoundsChangedSelf(const Rect& bounds) override;
    void PaintSelf(DC& dc) override;
    void DestroySelf() override;
    // Lets the panel adjust the menu of its frame's tab before it opens.
    virtual void PostProcessFlyoutMenuSelf(std::vector<UString>& menuItems);
    // SubView:
    void CreateSelf(const Rect& bounds) override;

private:
    friend class WorkspaceFrame;

    WorkspaceFrame* frame = nullptr;
    UString handlerID;
    UString title;
    bool doubleBuffered = false;
};
