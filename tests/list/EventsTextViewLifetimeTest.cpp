/*
 * These tests follow an events list from creation to its end and check what it gives back: its
 * tree, its place among the listeners of the event suite station, its own station and the host
 * memory it used. Three ways to end are covered: the UI goes while the list object stays, the
 * whole panel is deleted, and a list dies without ever having had a UI. The last test runs a full
 * cycle twice and compares the allocator's totals around the second run.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "EventsTextViewFixture.h"
#include "host/core/Allocator.h"
#include "host/events/EventBuffer.h"
#include "tests/support/TreeInput.h"

namespace listtest {
namespace {

// The pointer is only compared, so the caller may ask about a list that has already been
// destroyed, as the destruction test does.
bool Listens(const std::string& station, const Listener* listener) {
    const auto listeners = host::Stations::Instance().ListenersOf(station);
    return std::find(listeners.begin(), listeners.end(), listener) != listeners.end();
}

TEST_F(EventsTextViewTest, DestroyingTheUIDropsTheTreeButKeepsListening) {
    OpenList();
    SetEvents({MakeEvent(1, u"a", u"da"), MakeEvent(2, u"b", u"db")});
    Paint();
    tree_input::ClickRow(Tree(), 1, kPlain);
    // This extra reference keeps the tree alive past Destroy; a count of 1 afterwards shows that
    // nobody else still holds it.
    const boost::intrusive_ptr<UI_MultiColumnTree> tree(&Tree());

    panel->Destroy(0);
    EXPECT_FALSE(List().IsCreated());
    EXPECT_EQ(tree->GetRefCount(), 1);
    EXPECT_TRUE(Listens(host::kEventSuiteStation, &List()));
    EXPECT_EQ(List().GetPreferredHeight(), 0);
    EXPECT_EQ(Helper().SelectedIndex(), 1u);

    // Without a tree a buffer change only empties the copy.
    host::CallLog::Clear();
    SetEvents({MakeEvent(3, u"c", u"dc")});
    EXPECT_EQ(Calls("GetEventBuffer"), 0u);
    EXPECT_EQ(Helper().EventCount(), 0u);
    EXPECT_EQ(Helper().SelectedIndex(), 1u);
    EXPECT_FALSE(List().HasSelectedEvent());
}

TEST_F(EventsTextViewTest, DestructionStopsListeningAndDisposesOfTheStation) {
    OpenList();
    const std::string station = List().GetStationID().ToString();
    const Listener* listener = &List();
    EXPECT_TRUE(host::Stations::Instance().StationExists(station));
    EXPECT_TRUE(Listens(host::kEventSuiteStation, listener));

    host::CallLog::Clear();
    panel.reset();
    EXPECT_FALSE(host::Stations::Instance().StationExists(station));
    EXPECT_FALSE(Listens(host::kEventSuiteStation, listener));
    EXPECT_TRUE(host::Stations::Instance().DanglingRegistrations().empty());
    // The search for DisposeStation starts at the first RemoveListener, so it fails if the station
    // was disposed of only before that removal.
    const auto names = host::CallLog::Names();
    const auto removed = std::find(names.begin(), names.end(), "RemoveListener");
    ASSERT_NE(removed, names.end());
    EXPECT_NE(std::find(removed, names.end(), "DisposeStation"), names.end());
}

TEST_F(EventsTextViewTest, AListNeverCreatedHasNoTreeAndStillGivesBackItsStation) {
    std::string station;
    {
        EventsTextView list(nullptr);
        station = list.GetStationID().ToString();
        EXPECT_TRUE(host::Stations::Instance().StationExists(station));
        EXPECT_EQ(list.GetPreferredHeight(), 0);
        EXPECT_FALSE(list.HasSelectedEvent());
        // With no tree to fill, the call must end before it reads the host buffer.
        list.RebuildRows();
        EXPECT_EQ(Calls("GetEventBuffer"), 0u);
    }
    EXPECT_FALSE(host::Stations::Instance().StationExists(station));
}

// One whole life of a list as the user drives it.
void RunOneCycle() {
    WorkspaceFrame frame(kFrameWidth, HeightFor(3));
    {
        ListPanel panel;
        panel.Create(u"events", u"Events", &frame, true);
        host::EventBuffer::Instance().ReportAll({MakeEvent(1, u"a", u"da"), MakeEvent(2, u"b"),
                                                 MakeEvent(3, u"c", u"dc"), MakeEvent(0, u"d"),
                                                 MakeEvent(3, u"e", u"de")});
        // The list hears of the reported events through the UI queue, so without this the tree
        // would have no rows to scroll or click.
        host::UIQueue::Instance().Pump();
        frame.LayoutAndPaint();
        UI_MultiColumnTree& tree = TreeOf(panel.list);
        tree_input::ScrollBy(tree, 2);
        tree_input::DoubleClickRow(tree, 2, {5, 5}, kPlain);
        frame.LayoutAndPaint();
        panel.list.ClearAllEvents();
        host::UIQueue::Instance().Pump();
        panel.Destroy(kDestroyFlags_RemoveFromFrame);
    }
    host::ClearMessageBoxes();
}

TEST_F(EventsTextViewTest, AWholeLifeLeavesNoHostMemoryBehind) {
    // The first run fills the host's lifelong caches (fonts, decals, message ids).
    RunOneCycle();
    const host::AllocationStats before = host::AllocatorControl::Stats();
    RunOneCycle();
    const host::AllocationStats after = host::AllocatorControl::Stats();
    EXPECT_EQ(after.liveBlocks, before.liveBlocks);
    EXPECT_EQ(after.liveBytes, before.liveBytes);
    // Growth here proves that the second run really allocated, so the equal live totals mean
    // release and not idleness.
    EXPECT_GT(after.allocations, before.allocations);
}

}  // namespace
}  // namespace listtest
