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
    // The first item added to an empty popup becomes its current item.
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

    const std::vector<Item>& GetItems() const noexcept { return items; }
    // Index of the current item, or -1.
    int GetCurrentIndex() const noexcept { return current; }
    int GetVariant() const noexcept { return variant; }
    unsigned GetOption() const noexcept { return option; }

protected:
    // SubView:
    void PaintSelf(DC& dc) override;

private:
    ImmutableString stationID;
    std::vector<Item> items;
    int current = -1;
    int variant = 0;
    unsigned option = 0;
};
