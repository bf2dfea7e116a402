#include "panel/EventsView.h"

#include <algorithm>

#include "host/core/Environment.h"
#include "host/core/Localizer.h"
#include "host/draw/ColorManager.h"
#include "host/draw/DC.h"
#include "host/draw/Font.h"
#include "host/draw/FontInterface.h"
#include "host/messaging/StationUtils.h"
#include "host/ui/Application.h"
#include "host/ui/Workspace.h"
#include "list/EventSuiteStation.h"
#include "list/MessageIDs.h"
#include "panel/EventsCommands.h"

namespace Nelvara {
namespace {

constexpr ApplicationType kFilterEdition = 13;
constexpr int kReserve = 88;
constexpr int kJapaneseReserve = 108;
constexpr int kButtonOption = 1;

constexpr const char* kLabelKey = "$$$/Vorentas/Handlers/Events/EventDisplayType=Show Event Type:";
constexpr const char* kDetailsKey = "$$$/Vorentas/Handlers/Events/Details=Details...";
constexpr const char* kClearAllKey = "$$$/Vorentas/Handlers/Events/ClearAll=Clear All";

struct FilterItem {
    const char* key;
    int command;
};

// In the popup's order; "Warning" stands above "Error" although its command id is higher.
constexpr FilterItem kFilterItems[] = {
    {"$$$/Vorentas/Handlers/Events/ShowAllEvents=Show all", kEventsShowAllCommand},
    {"$$$/Vorentas/Handlers/Events/InfoEventType=Information", kEventsShowInformationCommand},
    {"$$$/Vorentas/Handlers/Events/WarningEventType=Warning", kEventsShowWarningsCommand},
    {"$$$/Vorentas/Handlers/Events/ErrorEventType=Error", kEventsShowErrorsCommand},
};

}  // namespace

EventsView::EventsView(Handler*, const std::string& tag)
    : TabView(Application::Instance().GetCommander()),
      Listener(),
      textView(this),
      detailsButton(this),
      clearAllButton(this),
      handlerTag(tag),
      buttonContainer(Application::Instance().GetCommander()),
      filterPopup(this),
      filterLabel(this, kColor_WindowBackground, kFont_Normal) {
    filterAvailable = GetApplicationType() == kFilterEdition;
}

// The event-buffer registration lasts until here, beyond DestroySelf.
EventsView::~EventsView() {
    StationUtils::RemoveListener(EventSuiteStationName(), this);
}

int EventsView::MeasureLabel(UString& labelText) const {
    labelText = Localizer::Get().GetString(kLabelKey);
    const Font font = Font::GetFont(kFont_Normal);
    const auto drawFont = font.CreateDrawFont(Workspace::Instance().GetPtr()->GetDrawSupplier(), 0);
    // A supplier may make no font (none at the UI text size, say). The label then measures 0 and
    // the filter row still lays out from the margin: the panel checks no result of the host.
    const float width = drawFont ? drawFont->MeasureText(labelText) : 0.0f;
    return static_cast<int>(width);
}

void EventsView::CreateSelf(const Rect& bounds) {
    const int width = bounds.Width();
    const int height = bounds.Height();

    EnableDoubleBuffering(true);
    buttonContainer.Create(this, bounds);
    buttonContainer.Show(true);

    UString labelText;
    const int w = MeasureLabel(labelText);
    filterLabel.Create(this, Rect{4, 4, w + 8, 24});
    filterLabel.SetString(labelText);
    filterLabel.SetTextAlign(0);
    filterLabel.Show(false);

    filterPopup.Create(this, Rect{w + 8, 4, w + 158, 24}, 0, 0u);
    filterPopup.Show(false);
    StationUtils::AddListener(filterPopup.GetStationID(), this);

    if (filterAvailable) {
        PopulateFilterPopup();
        filterPopup.Show(true);
        filterLabel.Show(true);
    }

    // The reserve is the buttons' column, 80 wide with 4 on each side, in every language and
    // edition: the creation rectangle leaves the language's wider reserve and the filter row to
    // the first layout, which always follows creation.
    textView.Create(this, Rect{4, 4, width - 88, height - 4});
    textView.Show(true);
    StationUtils::AddListener(textView.GetStationID(), this);

    Localizer& localizer = Localizer::Get();
    detailsButton.Create(&buttonContainer, kEventsDetailsCommand,
                         Rect{width - 84, 3, width - 4, 24});
    detailsButton.SetText(localizer.GetString(kDetailsKey));
    detailsButton.SetOption(kButtonOption);
    detailsButton.Show(true);

    clearAllButton.Create(&buttonContainer, kEventsClearAllCommand,
                          Rect{width - 84, 26, width - 4, 48});
    clearAllButton.SetText(localizer.GetString(kClearAllKey));
    clearAllButton.SetOption(kButtonOption);
    clearAllButton.Show(true);

    UpdateDetailsButton();
    // After the list, which registered on the same station while it was created.
    StationUtils::AddListener(EventSuiteStationName(), this);
}

void EventsView::BoundsChangedSelf(const Rect& bounds) {
    const int width = bounds.Width();
    const int height = bounds.Height();
    buttonContainer.SetBounds(bounds);

    // The Japanese reserve widens the gap between the list and the buttons.
    const int reserve = GetPrimaryLanguageID() == kLanguage_Japanese ? kJapaneseReserve : kReserve;
    const int limit = width - reserve;
    UString labelText;
    const int w = MeasureLabel(labelText);

    // The popup's left edge is not limited: in a narrow panel its right edge may come out left
    // of it, and the rectangle is passed on as it is.
    filterLabel.SetBounds(Rect{4, 4, std::min(w + 8, limit), 24});
    filterPopup.SetBounds(Rect{w + 8, 4, std::min(w + 158, limit), 24});
    textView.SetBounds(Rect{4, filterAvailable ? 28 : 4, width - reserve, height - 4});
    detailsButton.SetBounds(Rect{width - 84, 3, width - 4, 24});
    clearAllButton.SetBounds(Rect{width - 84, 26, width - 4, 48});
}

void EventsView::PaintSelf(DC& dc) {
    dc.FillRect(ClientRect(), ColorManager::GetColor(kColor_WindowBackground), 255);
}

int EventsView::GetStackedDimensionHeightMin() {
    return textView.GetPreferredHeight() + 8;
}

ViewBase* EventsView::GetParent() {
    return nullptr;
}

void EventsView::Destroy() {
    TabView::Destroy(kDestroyFlags_RemoveFromFrame);
}

void EventsView::DestroySelf() {
    StationUtils::RemoveListener(filterPopup.GetStationID(), this);
    // The label goes with the destructor. The list disposes of its own station, and with it the
    // panel's registration there.
    buttonContainer.Destroy();
    textView.Destroy();
    detailsButton.Destroy();
    clearAllButton.Destroy();
    filterPopup.Destroy();
    TabView::DestroySelf();
}

void EventsView::PopulateFilterPopup() {
    filterPopup.ClearMenu();
    Localizer& localizer = Localizer::Get();
    for (const FilterItem& item : kFilterItems) {
        filterPopup.AddItem(localizer.GetString(item.key), item.command);
    }
    filterPopup.SetCurrentSelectionByCommandID(kEventsShowAllCommand);
}

bool EventsView::ObeyCommand(const Command& command) {
    const int id = command.GetID();
    if (id >= kFirstPanelCommand && id <= kLastPanelCommand) return HandleCommand(command);
    return false;
}

bool EventsView::FindCommandStatus(int id, bool& enabled, bool&, MenuMark&, UString&) {
    if (id >= kEventsShowAllCommand && id <= kEventsShowWarningsCommand) {
        enabled = true;
        return true;
    }
    return false;
}

bool EventsView::HandleCommand(const Command& command) {
    switch (command.GetID()) {
        case kEventsClearAllCommand:
            textView.ClearAllEvents();
            return ApplyTypeFilter();
        case kEventsDetailsCommand:
            textView.ShowSelectedEventDetails();
            return true;
        case kEventsShowAllCommand:
        case kEventsShowInformationCommand:
        case kEventsShowErrorsCommand:
        case kEventsShowWarningsCommand:
            return ApplyTypeFilter();
        default:
            return false;
    }
}

// The popup's current item decides, not the command being handled; the values run 0 to 3 from
// the top of the popup down.
bool EventsView::ApplyTypeFilter() {
    int value = 0;
    switch (filterPopup.GetCurrentSelectionCommandID()) {
        case kEventsShowInformationCommand:
            value = 1;
            break;
        case kEventsShowWarningsCommand:
            value = 2;
            break;
        case kEventsShowErrorsCommand:
            value = 3;
            break;
        default:
            value = 0;
            break;
    }
    textView.SetTypeFilter(value);
    textView.RebuildRows();
    return true;
}

void EventsView::ReceiveMessage(const Message& message) {
    if (message.GetID() == SDKEventBufferChangedID()) {
        OnEventBufferChanged();
    } else if (message.GetID() == SelectionChangedID()) {
        OnSelectionChanged();
    }
}

void EventsView::OnEventBufferChanged() {
    // Once DestroySelf has run the controls have no UI left to update.
    if (!IsCreated()) return;
    UpdateStackedDimensions(true);
    UpdateDetailsButton();
}

void EventsView::OnSelectionChanged() {
    UpdateDetailsButton();
}

void EventsView::UpdateDetailsButton() {
    detailsButton.SetEnabled(textView.HasSelectedEvent());
}

}  // namespace Nelvara
