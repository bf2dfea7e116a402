#pragma once

#include <boost/intrusive_ptr.hpp>
#include <string>
#include <vector>

#include "host/core/HostApi.h"
#include "host/core/RefCounted.h"
#include "host/draw/Geometry.h"
#include "host/toolkit/UI_InputEvent.h"

class Inkvane;
class UI_MultiColumnTree;

// The root of every toolkit node: a reference-counted rectangle in its parent's coordinates that
// can be shown, hidden and disabled. Nodes start hidden; whoever creates a node shows it.
//
// The UI_ calls and ChildPushBack/ChildRemoveAll are the module's: each records the call, then
// does its work through the unrecorded protected call beneath it, which is what the host's own
// code uses.
class HOST_API UI_NodeBase : public RefCountedObject {
public:
    UI_NodeBase(const UI_NodeBase&) = delete;
    UI_NodeBase& operator=(const UI_NodeBase&) = delete;

    UI_NodeBase* GetParentNode() const noexcept { return parent; }

    void UI_SetLocalRectF(const RectF& rect);
    // With inParent false the node's own bounds (0, 0, width, height); with true its rectangle
    // in the parent's coordinates.
    RectF UI_GetLocalRectF(bool inParent) const;

    void UI_Show(bool show);
    bool UI_IsShown() const;
    void UI_SetDisabled(bool disabled);
    bool UI_IsDisabled() const;

    // Draws the node in its own coordinates; the caller has translated and clipped the context.
    virtual void UI_Draw(Inkvane* context) const;
    // Called by the host before a paint, parents before children.
    virtual void UI_Layout();

    // Input, as a view hands it on to its nodes, in the node's own coordinates. A node that
    // takes input gets its view's presses, wheel and keys, and makes the view one that can hold
    // the keyboard focus.
    virtual bool UI_TakesInput() const { return false; }
    virtual host::InputResult UI_Pointer(const host::PointerEvent& event);
    virtual host::InputResult UI_Wheel(const host::WheelEvent& event);
    virtual host::InputResult UI_Key(const host::KeyEvent& event);

protected:
    UI_NodeBase() = default;
    ~UI_NodeBase() override = default;

    // Beneath UI_SetLocalRectF and UI_GetLocalRectF.
    void PlaceNode(const RectF& rect) noexcept { localRect = rect; }
    const RectF& PlacedRect() const noexcept { return localRect; }
    // Beneath UI_Show and UI_IsShown.
    void ShowNode(bool show) noexcept { shown = show; }
    bool IsShownNode() const noexcept { return shown; }
    // Beneath UI_SetDisabled and UI_IsDisabled.
    void DisableNode(bool disable) noexcept { disabled = disable; }
    bool IsDisabledNode() const noexcept { return disabled; }

private:
    friend class UI_Node;
    friend class UI_MultiColumnTree;

    UI_NodeBase* parent = nullptr;
    RectF localRect;
    bool shown = false;
    bool disabled = false;
};

// A node with children. It holds a reference to each child, so a child lives while its parent
// holds it; it draws and lays out its shown children in order.
class HOST_API UI_Node : public UI_NodeBase {
public:
    UI_Node() = default;

    // Appends child, taking a reference; a child that had another parent leaves it first.
    void ChildPushBack(const boost::intrusive_ptr<UI_NodeBase>& child);
    void ChildRemoveAll();
    const std::vector<boost::intrusive_ptr<UI_NodeBase>>& GetChildren() const noexcept {
        return children;
    }

    // UI_NodeBase:
    void UI_Draw(Inkvane* context) const override;
    void UI_Layout() override;
    // A group takes the input its first child that takes input takes.
    bool UI_TakesInput() const override;
    host::InputResult UI_Pointer(const host::PointerEvent& event) override;
    host::InputResult UI_Wheel(const host::WheelEvent& event) override;
    host::InputResult UI_Key(const host::KeyEvent& event) override;

protected:
    ~UI_Node() override;

    // Beneath ChildPushBack.
    void AdoptChild(const boost::intrusive_ptr<UI_NodeBase>& child);
    // Beneath ChildRemoveAll.
    void RemoveChildren() noexcept;
    // Takes child out of this node's children.
    void DetachChild(const UI_NodeBase* child) noexcept;
    void DrawChildren(Inkvane* context) const;

private:
    UI_NodeBase* InputChild() const noexcept;

    std::vector<boost::intrusive_ptr<UI_NodeBase>> children;
};

// The scale between view units and device pixels for a node: 1 unless the program's window shows
// the frame on a screen of another scale.
HOST_API float GetViewScaleFactor(const UI_NodeBase* node);

namespace host {
// Sets the scale every node reports: the host program's window sets its monitor's.
HOST_API void SetViewScaleFactor(float scale);
}  // namespace host
