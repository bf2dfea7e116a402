#pragma once

#include <boost/intrusive_ptr.hpp>
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <vector>

#include "host/core/ImmutableString.h"
#include "host/draw/Bitmap.h"
#include "host/events/SDKErrors.h"
#include "host/messaging/Listener.h"
#include "host/toolkit/UI_MultiColumnTree.h"
#include "host/ui/SubView.h"

namespace Nelvara {

// The list inside the Events panel: a copy of the host's event buffer shown in a three-column
// tree (Type, Time, Event), one row per event that passes the type filter, in buffer order.
// Rows are created empty and filled when the tree reports them visible; the Time and Event
// columns are sized at the first paint after each rebuild. The list rebuilds itself whenever
// the host announces a change of the buffer, and announces selection changes on its own station.
class EventsTextView : public SubView, public Listener {
public:
    using RowPtr = boost::intrusive_ptr<UI_MultiColumnTreeRow>;

    static constexpr std::size_t kNoSelection = static_cast<std::size_t>(-1);

    explicit EventsTextView(Commander* commander);
    ~EventsTextView() override;
    EventsTextView(const EventsTextView&) = delete;
    EventsTextView& operator=(const EventsTextView&) = delete;

    // The list's own station, on which it broadcasts EventsTextViewSelectionChanged.
    ImmutableString GetStationID() const;
    // Takes effect at the next RebuildRows.
    void SetTypeFilter(int value);
    // Rereads the host's buffer and replaces the rows.
    void RebuildRows();
    // An event is selected and has details text.
    bool HasSelectedEvent() const;
    int GetPreferredHeight();

    // The selected event's text, a line feed and its details; empty without a selection.
    UString FormatSelectedEventDetails() const;
    void ShowSelectedEventDetails();
    // Empties the host's buffer and drops the selection; the rows stay until the next rebuild.
    void ClearAllEvents();

    // SubView:
    int GetStackedDimensionHeight() override;
    int GetStackedDimensionHeightMax() override;
    int GetStackedDimensionHeightMin() override;
    void CreateSelf(const Rect& bounds) override;
    void DestroySelf() override;
    void BoundsChangedSelf(const Rect& rect) override;
    void PaintSelf(DC& dc) override;

    // Listener:
    void ReceiveMessage(const Message& message) override;

private:
    friend class EventsTextViewTestHelper;

    using RowIndexMap =
        std::map<RowPtr, std::size_t, std::less<RowPtr>,
                 host::HostAllocator<std::pair<const RowPtr, std::size_t>>>;

    // Tree handlers.
    void OnRowVisibilityChanged(const RowPtr& row);
    void OnRowsSelectionChanged(const std::list<RowPtr>& rows);
    void OnRowDoubleClicked(const RowPtr& row, const PointT<float>& point,
                            Flags<unsigned char> modifiers);

    // The height of the rows for records (at least two) and the header, kept at most
    // kMaxPreferredHeight.
    static int PreferredHeightFor(std::size_t records, int rowHeight, int headerHeight);

    void AppendRow(bool moreToCome, std::size_t eventIndex);
    void BroadcastSelectionChanged();

    RowIndexMap rowEventIndex;
    boost::intrusive_ptr<UI_MultiColumnTree> tree;
    ImmutableString stationID;
    std::vector<SDKErrors::Event> events;
    std::size_t selectedIndex = kNoSelection;
    Bitmap infoBitmap;
    Bitmap warningBitmap;
    Bitmap errorBitmap;
    bool columnWidthsDirty = true;
    std::int32_t typeFilter = 0;
};

}  // namespace Nelvara
