/*
 * Shows a copy of the host's event buffer in a three-column tree and tracks which single event is
 * selected. CreateSelf builds the tree, connects its callbacks and loads the rows; after that a
 * buffer change message runs RebuildRows again. rowEventIndex links a tree row to its event's
 * position in the copy, and both filling a row and selecting it go through that link. The tree
 * pointer is null before CreateSelf and after DestroySelf, so code that may run outside that span
 * tests it first.
 */
#include "list/EventsTextView.h"

#include <boost/bind/bind.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/make_shared.hpp>
#include <algorithm>
#include <climits>

#include "host/core/Localizer.h"
#include "host/draw/DC.h"
#include "host/draw/FontInterface.h"
#include "host/draw/Inkvane.h"
#include "host/draw/SupplierInterface.h"
#include "host/messaging/StationRegistry.h"
#include "host/messaging/StationUtils.h"
#include "host/toolkit/UI_ControlView.h"
#include "host/toolkit/UI_StaticText.h"
#include "host/ui/MessageBox.h"
#include "list/EventSuiteStation.h"
#include "list/EventsTextViewSelectionChanged.h"
#include "list/FormatEventTime.h"
#include "list/MessageIDs.h"
#include "list/StaticBitmap.h"

namespace Nelvara {
namespace {

constexpr float kMinimumColumnWidth = 70.0f;
// The panel adds 8 to the list's preferred height for its own, which must still be an int.
constexpr std::int64_t kMaxPreferredHeight = INT_MAX - 8;
constexpr unsigned kDetailsBoxFlags = 2;

// Places a new child over the whole of a cell and appends it; the cell holds the only reference.
void FillCell(const boost::intrusive_ptr<UI_Container>& cell,
              const boost::intrusive_ptr<UI_NodeBase>& child) {
    child->UI_SetLocalRectF(cell->UI_GetLocalRectF(false));
    child->UI_Show(true);
    cell->ChildPushBack(child);
}

void FillTextCell(const boost::intrusive_ptr<UI_Container>& cell, const UString& value) {
    boost::intrusive_ptr<UI_StaticText> text(new UI_StaticText());
    text->SetValue(value);
    FillCell(cell, text);
}

}  // namespace

EventsTextView::EventsTextView(Commander* commander)
    : SubView(commander), Listener(), stationID(StationRegistry::RegisterUniqueStation()) {
    // The station is the host's until disposed of; a failure loading the icons must not leave it.
    try {
        infoBitmap = Bitmap::GetBitmap(kEventsInfoNormalDecal, nullptr);
        warningBitmap = Bitmap::GetBitmap(kEventsWarningNormalDecal, nullptr);
        errorBitmap = Bitmap::GetBitmap(kEventsErrorNormalDecal, nullptr);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the station has
        // to be disposed of here as well.
        StationRegistry::DisposeStation(stationID);
        throw;
    }
}

EventsTextView::~EventsTextView() {
    // CreateSelf registers the listener but DestroySelf leaves it registered, so messages can
    // arrive while there is no tree; RebuildRows then just empties the copy.
    StationUtils::RemoveListener(EventSuiteStationName(), this);
    StationRegistry::DisposeStation(stationID);
}

ImmutableString EventsTextView::GetStationID() const { return stationID; }

void EventsTextView::SetTypeFilter(int value) { typeFilter = value; }

// kNoSelection is the largest size_t, so the range test rejects it too. An index left over from a
// longer buffer fails the same test.
bool EventsTextView::HasSelectedEvent() const {
    return !events.empty() && selectedIndex < events.size() &&
           !events[selectedIndex].details.empty();
}

int EventsTextView::GetPreferredHeight() {
    if (!tree) return 0;
    const int rowHeight = static_cast<int>(tree->GetRowHeight());
    const auto header = tree->GetHeaderRow();
    // Counts every copied event, including those the type filter hides, so changing the filter
    // does not change the height.
    return PreferredHeightFor(events.size(), rowHeight,
                              header ? static_cast<int>(header->GetDesiredHeight()) : 0);
}

int EventsTextView::PreferredHeightFor(std::size_t records, int rowHeight, int headerHeight) {
    // The record count as a 32-bit integer, and the arithmetic in 64 bits, where an int times an
    // int plus an int cannot wrap.
    const std::int64_t n = static_cast<std::int64_t>(std::min<std::size_t>(records, INT_MAX));
    // Room for two rows is kept even when there are fewer records. With 20-high rows and an
    // 18-high header, no records give 58 and five give 118.
    const std::int64_t rows = n > 2 ? n : 2;
    const std::int64_t height = std::int64_t{rowHeight} * rows + headerHeight;
    return static_cast<int>(std::min(height, kMaxPreferredHeight));
}

int EventsTextView::GetStackedDimensionHeight() { return 0; }
int EventsTextView::GetStackedDimensionHeightMax() { return 0; }
int EventsTextView::GetStackedDimensionHeightMin() { return 0; }

void EventsTextView::CreateSelf(const Rect& bounds) {
    StationUtils::AddListener(EventSuiteStationName(), this);

    tree = new UI_MultiColumnTree(3, UI_MultiColumnTree::GetDefaultRowHeight());
    tree->Init(0);
    {
        // The tree keeps the header row and gives it back through GetHeaderRow.
        boost::intrusive_ptr<UI_MultiColumnTreeHeaderRow> header(
            new UI_MultiColumnTreeHeaderRow(tree));
        header->UI_SetDisabled(true);
        header->ShowSortIndicator(false);
        Localizer& localizer = Localizer::Get();
        header->SetColumnName(header->GetColumnAt(0),
                              localizer.GetString("$$$/Vorentas/Handlers/Events/Type=Type"));
        header->SetColumnName(header->GetColumnAt(1),
                              localizer.GetString("$$$/Vorentas/Handlers/Events/Time=Time"));
        header->SetColumnName(header->GetColumnAt(2),
                              localizer.GetString("$$$/Vorentas/Handlers/Events/Event=Event"));
    }

    using namespace boost::placeholders;
    tree->SetRowVisibilityChangedCallback(
        boost::make_shared<UI_MultiColumnTree::RowVisibilityChangedCallback>(
            boost::bind(&EventsTextView::OnRowVisibilityChanged, this, _1)));
    tree->SetRowsSelectionChangedCallback(
        boost::make_shared<UI_MultiColumnTree::RowsSelectionChangedCallback>(
            boost::bind(&EventsTextView::OnRowsSelectionChanged, this, _1)));
    // The tree passes a fourth value with a double click; the binding drops it.
    tree->SetRowDoubleClickedCallback(
        boost::make_shared<UI_MultiColumnTree::RowDoubleClickedCallback>(
            boost::bind(&EventsTextView::OnRowDoubleClicked, this, _1, _2, _3)));

    tree->UI_Show(true);
    // Called directly because the tree did not exist until now; an earlier bounds change would
    // have returned without effect.
    BoundsChangedSelf(bounds);
    GetNode()->ChildPushBack(tree);
    // Loads the events already in the buffer, for which no change message will come.
    RebuildRows();
}

void EventsTextView::DestroySelf() { tree.reset(); }

void EventsTextView::BoundsChangedSelf(const Rect& rect) {
    if (!tree) return;
    tree->UI_SetLocalRectF(ToRectF(rect));
}

void EventsTextView::RebuildRows() {
    events.clear();
    if (!tree) return;
    // The event copy is already empty at this point, so the old row indexes must go before the
    // tree is touched: a callback during the removal then finds no entry instead of indexing past
    // the end.
    rowEventIndex.clear();
    tree->RemoveAllRows(false);
    SDKErrors::GetEventBuffer(events);

    const std::size_t n = events.size();
    if (typeFilter == 0) {
        // The flag tells the tree whether another row follows: three events pass true, true,
        // false. With an empty buffer the loop body never runs, so n - 1 is not evaluated and
        // cannot wrap.
        for (std::size_t i = 0; i < n; ++i) AppendRow(i != n - 1, i);
    } else {
        // The matches are counted first so that the last one can be recognised when it is
        // appended. For types 1, 2, 1, 3 and filter 1, shown is 2: event 0 is appended with true,
        // event 2 with false, and the loop stops before event 3.
        const auto shown = static_cast<std::size_t>(std::count_if(
            events.begin(), events.end(),
            [this](const SDKErrors::Event& e) { return e.type == typeFilter; }));
        std::size_t count = 0;
        for (std::size_t k = 0; k < n && count < shown; ++k) {
            if (events[k].type != typeFilter) continue;
            ++count;
            AppendRow(count < shown, k);
        }
    }
    // Measuring text needs a font, which is obtained from the paint's drawing context, so the
    // widths are left to PaintSelf.
    columnWidthsDirty = true;
    Invalidate();
}

void EventsTextView::AppendRow(bool moreToCome, std::size_t eventIndex) {
    RowPtr row = tree->CreateAndAppendRow(RowPtr(), moreToCome, true);
    // Rows come in address order as a rule, so the end is the right hint.
    rowEventIndex.emplace_hint(rowEventIndex.end(), row, eventIndex);
}

void EventsTextView::OnRowVisibilityChanged(const RowPtr& row) {
    if (!row || !tree || !tree->IsRowVisible(row)) return;
    const auto found = rowEventIndex.find(row);
    if (found == rowEventIndex.end()) return;
    const SDKErrors::Event& e = events[found->second];

    if (auto cell = row->GetCellView(0)) {
        // The icon follows the event's type; any other type leaves the first cell empty while time
        // and text are still filled in.
        const Bitmap* bitmap = e.type == 1   ? &infoBitmap
                               : e.type == 2 ? &warningBitmap
                               : e.type == 3 ? &errorBitmap
                                             : nullptr;
        if (bitmap) {
            boost::intrusive_ptr<StaticBitmap> icon(new StaticBitmap(bitmap));
            FillCell(cell, icon);
        }
    }
    if (auto cell = row->GetCellView(1)) FillTextCell(cell, FormatEventTime(e.time));
    if (auto cell = row->GetCellView(2)) FillTextCell(cell, e.text);
}

// Ignores the rows passed in and asks the tree for the whole current selection.
void EventsTextView::OnRowsSelectionChanged(const std::list<RowPtr>&) {
    if (!tree) return;
    std::list<RowPtr> selected;
    tree->GetSelectedRows(selected);
    const std::size_t old = selectedIndex;
    selectedIndex = kNoSelection;
    // Several selected rows count as no selection.
    if (selected.size() == 1) {
        const auto found = rowEventIndex.find(selected.front());
        // This is the position in the event copy, not the row number: in a filtered list the
        // second row may stand for event 2.
        if (found != rowEventIndex.end()) selectedIndex = found->second;
    }
    // The index is updated before the broadcast because the message carries no data and receivers
    // ask the list for its state. Going from two selected rows to three sends nothing, since both
    // count as none.
    if (selectedIndex != old) BroadcastSelectionChanged();
}

void EventsTextView::OnRowDoubleClicked(const RowPtr&, const PointT<float>&,
                                        Flags<unsigned char>) {
    // Acts on the tracked selection rather than the clicked row, and does nothing for an event
    // without details.
    if (HasSelectedEvent()) ShowSelectedEventDetails();
}

void EventsTextView::ReceiveMessage(const Message& message) {
    if (message.GetID() == SDKEventBufferChangedID()) RebuildRows();
}

void EventsTextView::PaintSelf(DC& dc) {
    if (!columnWidthsDirty || !tree) return;
    if (auto header = tree->GetHeaderRow()) {
        SupplierInterface* supplier = dc.GetInkvane()->GetSupplier();
        boost::intrusive_ptr<FontInterface> font =
            supplier ? supplier->MakeFont(GetFontName(0), 0, UI_ControlView::DefaultTextSize())
                     : nullptr;
        // Without a font nothing can be measured; the columns keep their widths.
        if (font) {
            // The current time stands in for all the time values, so one measurement sizes the
            // column however many events there are.
            UString sample = FormatEventTime(boost::posix_time::microsec_clock::local_time());
            sample += u'\t';
            const float timeWidth = font->MeasureText(sample);
            header->SetColumnWidth(header->GetColumnAt(1),
                                   timeWidth > kMinimumColumnWidth ? timeWidth : kMinimumColumnWidth);

            // Every record counts, the ones the filter hides included.
            float eventWidth = 0;
            for (const auto& e : events) eventWidth = std::max(eventWidth, font->MeasureText(e.text));
            header->SetColumnWidth(header->GetColumnAt(2), eventWidth > kMinimumColumnWidth
                                                               ? eventWidth
                                                               : kMinimumColumnWidth);
        }
    }
    // Cleared even when no header or font was available, so measuring is attempted once per
    // rebuild and not at every paint.
    columnWidthsDirty = false;
}

UString EventsTextView::FormatSelectedEventDetails() const {
    UString text;
    if (!events.empty() && selectedIndex != kNoSelection && selectedIndex < events.size()) {
        const SDKErrors::Event& e = events[selectedIndex];
        text = e.text;
        text += u'\n';
        text += e.details;
    }
    return text;
}

void EventsTextView::ShowSelectedEventDetails() {
    const UString text = FormatSelectedEventDetails();
    // A valid selection yields at least the line feed, so empty text means that nothing is
    // selected.
    if (text.empty()) return;
    const UString caption =
        Localizer::Get().GetString("$$$/Vorentas/Handlers/Events/EventDetails=Event Details");
    MessageBoxW(text, caption, kDetailsBoxFlags, 0);
}

void EventsTextView::ClearAllEvents() {
    SDKErrors::ClearEventBuffer(true);
    selectedIndex = kNoSelection;
    // Sent even if nothing was selected before, unlike in OnRowsSelectionChanged. The index is
    // reset first so that receivers asking back find no selection.
    BroadcastSelectionChanged();
}

void EventsTextView::BroadcastSelectionChanged() {
    const EventsTextViewSelectionChanged message;
    StationUtils::BroadcastMessage(stationID, message);
}

}  // namespace Nelvara
