#pragma once

#include <vector>

#include "host/core/HostApi.h"
#include "host/core/ImmutableString.h"
#include "host/core/UString.h"
#include "host/ui/SubView.h"

// A popup menu button showing its current item. Choosing an item selects it and then sends the
// item's command id to the popup's commander. The popup has a station of its own, for those who
// listen to it; the station lives exactly as long as the popup.
class HOST_API TextPopup : public SubView {
public:
    struct Item {
        UString text;
        int commandID = 0;
    };

    explicit TextPopup(Commander* commander);
    ~TextPopup() override;

    void Create(ViewBase* parent, const Rect& bounds, int variant, unsigned option);
    // Adds an item; the popup selects nothing until told which item is current.
    void AddItem(const UString& text, int commandID);
    void ClearMenu();
    // Makes the first item with commandID current; an id no item has changes nothing.
    void SetCurrentSelectionByCommandID(int commandID);
    // The current item's command id; 0 when the popup has no items.
    int GetCurrentSelectionCommandID() const;
    ImmutableString GetStationID() const;

    // Chooses item index as the user does. Returns the commander's answer; false, choosing
    // nothing, for an index out of range or a popup that is not created and shown.
    bool ChooseItem(std::size_t index);

    // The item list the user opens over the panel, with one item highlighted: the current one
    // when it opens. The host's own state, not a module's.
    void OpenMenu();
    void CloseMenu();
    bool IsMenuOpen() const noexcept { return menuOpen; }
    int GetHighlightedItem() const noexcept { return highlighted; }
    // Moves the highlight by delta items, stopping at the ends; to the first or last with
    // HighlightEnd.
    void MoveHighlight(int delta);
    void HighlightEnd(bool last);
    // Closes the list and chooses the highlighted item.
    bool ChooseHighlighted();
    // The open list's place in frame coordinates: under the popup, or above it when it would
    // pass the frame's bottom.
    RectF MenuRect(const Rect& frameArea) const;
    // The item under a point in frame coordinates, or -1.
    int MenuItemAt(PointT<float> point, const Rect& frameArea) const;

    static constexpr float kMenuItemHeight = 18.0f;

    const std::vector<Item>& GetItems() const noexcept { return items; }
    // Index of the current item, or -1.
    int GetCurrentIndex() const noexcept { return current; }
    int GetVariant() const noexcept { return variant; }
    unsigned GetOption() const noexcept { return option; }

    // ViewBase: a press opens the list, as Space, Enter and Down do on the focused popup. The
    // open list takes the presses and keys: a press on an item chooses it, anywhere else closes
    // the list; Up, Down, Home and End move the highlight, Enter and Space choose, Escape closes.
    bool TakesPointer() const override { return true; }
    bool AcceptsFocus() const override { return !items.empty(); }
    host::InputResult HandlePointer(const host::PointerEvent& event) override;
    host::InputResult HandleKey(const host::KeyEvent& event) override;
    CommandClick ClickCommand(int commandID) override;
    bool IsOverlayOpen() const override { return menuOpen; }
    void OverlayPointer(const host::PointerEvent& event, const Rect& frameArea) override;
    void OverlayKey(const host::KeyEvent& event) override;

protected:
    // SubView:
    void PaintSelf(DC& dc) override;
    void PaintOverlaySelf(Inkvane& context, const Rect& frameArea) override;

private:
    ImmutableString stationID;
    std::vector<Item> items;
    int current = -1;
    int variant = 0;
    unsigned option = 0;
    bool menuOpen = false;
    int highlighted = -1;
};
