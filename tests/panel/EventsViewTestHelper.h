#pragma once

#include "panel/EventsView.h"

namespace Nelvara {

// The panel's controls, for tests that check what the panel did to them.
class EventsViewTestHelper {
public:
    explicit EventsViewTestHelper(EventsView& view) : view(view) {}

    EventsTextView& List() const { return view.textView; }
    TextButton& DetailsButton() const { return view.detailsButton; }
    TextButton& ClearAllButton() const { return view.clearAllButton; }
    SubView& ButtonContainer() const { return view.buttonContainer; }
    TextPopup& FilterPopup() const { return view.filterPopup; }
    Static& FilterLabel() const { return view.filterLabel; }
    const std::string& HandlerTag() const { return view.handlerTag; }

private:
    EventsView& view;
};

}  // namespace Nelvara
