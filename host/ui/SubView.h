#pragma once

#include "host/core/HostApi.h"
#include "host/draw/Geometry.h"
#include "host/ui/Commander.h"
#include "host/ui/ViewBase.h"

class DC;
class WorkspaceFrame;

// A view inside another view. Its commander is where its commands go when it does not handle
// them, and where the commands of controls made with it as commander arrive. The host calls its
// hooks: CreateSelf once its UI exists, BoundsChangedSelf after each SetBounds, PaintSelf when it
// paints, and DestroySelf before its UI goes.
class HOST_API SubView : public ViewBase, public Commander, public virtual CommandHandler {
public:
    explicit SubView(Commander* commander);
    ~SubView() override;

    // Makes the view's UI under parent, which must have its own UI, then calls CreateSelf.
    // A view that has UI already is destroyed first. The view starts hidden.
    void Create(ViewBase* parent, const Rect& bounds);
    void Show(bool show);
    // Moves the view; a created view then hears BoundsChangedSelf.
    void SetBounds(const Rect& bounds);
    // Calls DestroySelf, then takes the view's UI down. Nothing happens to a view without UI.
    virtual void Destroy();
    // Asks for a repaint; the host repaints through PaintSelf.
    void Invalidate();

    Commander* GetCommander() const noexcept { return commander; }

    virtual int GetStackedDimensionHeight();
    virtual int GetStackedDimensionHeightMax();
    virtual int GetStackedDimensionHeightMin();

    // CommandHandler: what the view does not handle goes on to its commander.
    bool FindCommandStatus(int id, bool& enabled, bool& checked, MenuMark& mark,
                           UString& text) override;
    bool ObeyCommand(const Command& command) override;

protected:
    virtual void CreateSelf(const Rect& bounds);
    virtual void DestroySelf();
    virtual void BoundsChangedSelf(const Rect& bounds);
    // Draws in the view's own coordinates, (0, 0) being its top-left corner.
    virtual void PaintSelf(DC& dc);
    // Draws what the view shows over the whole frame, such as an open menu, after everything
    // else; in frame coordinates. Nothing by default.
    virtual void PaintOverlaySelf(Inkvane& context, const Rect& frameArea);

    // Runs CreateSelf; a failure takes the UI down again before it goes on.
    void RunCreateSelf(const Rect& bounds);

private:
    friend class WorkspaceFrame;

    Commander* commander;
};
