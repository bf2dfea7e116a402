#pragma once

#include <string>

#include "host/messaging/Listener.h"
#include "host/ui/Handler.h"
#include "host/ui/Static.h"
#include "host/ui/SubView.h"
#include "host/ui/TabView.h"
#include "host/ui/TextButton.h"
#include "host/ui/TextPopup.h"
#include "list/EventsTextView.h"

namespace Nelvara {

// The dockable Events panel: the event list with a column on its right for the "Details..." and
// "Clear All" buttons and, in the edition that offers it, a filter row above the list. The panel
// creates its controls when the host creates it, lays them out on every resize, turns button and
// filter commands into work for the list, and follows the list's selection and the host's buffer.
class EventsView : public TabView, public Listener {
public:
    // The handler is not kept; the panel keeps its own copy of the tag.
    EventsView(Handler* handler, const std::string& tag);
    ~EventsView() override;

    // CommandHandler:
    bool FindCommandStatus(int id, bool& enabled, bool& checked, MenuMark& mark,
                           UString& text) override;
    bool ObeyCommand(const Command& command) override;
    // TabView:
    void Destroy() override;
    ViewBase* GetParent() override;
    int GetStackedDimensionHeightMin() override;

    // Listener:
    void ReceiveMessage(const Message& message) override;

protected:
    // TabView:
    void BoundsChangedSelf(const Rect& bounds) override;
    void PaintSelf(DC& dc) override;
    void DestroySelf() override;
    void CreateSelf(const Rect& bounds) override;

private:
    friend class EventsViewTestHelper;

    // The label's text and its width in the normal UI font, measured afresh on every call.
    int MeasureLabel(UString& labelText) const;
    void PopulateFilterPopup();
    bool HandleCommand(const Command& command);
    bool ApplyTypeFilter();
    void OnEventBufferChanged();
    void OnSelectionChanged();
    void UpdateDetailsButton();

    EventsTextView textView;
    TextButton detailsButton;
    TextButton clearAllButton;
    std::string handlerTag;
    SubView buttonContainer;
    TextPopup filterPopup;
    Static filterLabel;
    bool filterAvailable = false;
};

}  // namespace Nelvara
