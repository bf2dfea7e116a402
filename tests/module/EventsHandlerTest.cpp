/*
 * Tests an events handler built by the factory that the loaded library registered, watching its
 * effects on the host. The fixture loads the library, resets the host, looks up the factory and
 * creates a project holding one reference; its teardown expects that single reference again, so a
 * handler that kept one fails its test. The tests compare recorded host calls, interface reference
 * counts and live allocator blocks before and after a step. They cover construction with and
 * without injected failures, the handler's tag, opening and replacing panels, and the order in
 * which destruction takes things down.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "host/core/Allocator.h"
#include "host/core/CallLog.h"
#include "host/core/Environment.h"
#include "host/core/InterfaceRef.h"
#include "host/core/Localizer.h"
#include "host/core/Project.h"
#include "host/events/EventBuffer.h"
#include "host/messaging/Stations.h"
#include "host/messaging/UIQueue.h"
#include "host/registry/ModuleLibrary.h"
#include "host/registry/Registry.h"
#include "host/ui/Handler.h"
#include "host/ui/MessageBox.h"
#include "host/ui/TabView.h"
#include "host/ui/WindowRegistry.h"
#include "host/ui/WorkspaceFrame.h"
#include "tests/HostTestSupport.h"
#include "tests/module/LoadedModuleTest.h"

namespace {

// The text after the equals sign is the title expected when no catalogue has been loaded: the
// construction test sees title=Events.
constexpr const char* kTitleKey = "$$$/Vorentas/Handlers/Events/Events=Events";

using testsupport::Recorded;
using testsupport::ResetHost;

// Positions of the recorded calls whose text starts with prefix.
std::vector<long> Find(const std::vector<host::HostCall>& calls, const std::string& prefix) {
    std::vector<long> found;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        // Searching backwards from position 0 can match only at the start of the text, so a call
        // that merely mentions the prefix in an argument is not counted.
        if (calls[i].ToString().rfind(prefix, 0) == 0) found.push_back(static_cast<long>(i));
    }
    return found;
}

// The count covers all interface references of the host, not just the project's, so tests compare
// it with an earlier reading instead of with zero.
std::int64_t OpenReferences() {
    const auto stats = host::GetInterfaceRefStats();
    return stats.adds - stats.releases;
}

// The handler as the host reaches it: through the factory the loaded library registered.
class EventsHandlerTest : public LoadedModuleTest {
protected:
    // The order matters: loading the library is what registers the factory, so the lookup has to
    // follow it.
    void SetUp() override {
        LoadedModuleTest::SetUp();
        ResetHost();
        factory = host::Registry::Instance().FindHandlerFactory(kEventsHandlerID);
        ASSERT_NE(factory, nullptr);
        project = host::Project::Create("events test");
    }
    // Handlers are locals of the test bodies and are gone by now. The one reference left is the
    // one from Project::Create, given up here while the library is still loaded.
    void TearDown() override {
        ResetHost();
        EXPECT_EQ(project->RefCount(), 1);
        project->Release();
        LoadedModuleTest::TearDown();
    }

    // The temporary reference passed to the factory ends with the return statement, so of the
    // project's references only the handler's own remains: the count goes from 1 to 2.
    std::unique_ptr<Handler> Make() {
        return std::unique_ptr<Handler>(factory(id, InterfaceRef<IProject>(project)));
    }

    Handler::Factory factory = nullptr;
    host::Project* project = nullptr;
    // Made once, so that only the factory's own allocations are counted.
    const UString id = u"events.1";
};

TEST_F(EventsHandlerTest, ConstructionRegistersTheWindowClassAndWindowAndKeepsOneReference) {
    const std::int64_t open = OpenReferences();
    std::unique_ptr<Handler> handler;
    // The handler is declared outside the lambda so that it outlives the recording; otherwise the
    // calls of its destruction would be in the list as well.
    const auto calls = Recorded([&] { handler = Make(); });
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(OpenReferences(), open + 1) << "the base's own";
    EXPECT_EQ(project->RefCount(), 2);
    EXPECT_EQ(handler->GetProject().Get(), project);
    EXPECT_EQ(handler->GetID(), u"events.1");
    EXPECT_EQ(handler->GetHandlerID(), kEventsHandlerID);

    std::vector<std::string> made;
    for (const auto& call : calls) made.push_back(call.ToString());
    // The whole list is compared, so an added, missing or reordered call fails. The class is added
    // before the window of that type, and the title is looked up just before the window needs it.
    EXPECT_EQ(
        made,
        (std::vector<std::string>{
            "Handler::Handler(id=events.1, handlerID=" + host::ToUTF8(kEventsHandlerID) +
                ", project=" + host::ObjectName(project) + ")",
            "AddWindowClass(windowType=" + std::string(std::string_view(kEventsWindowTypeID)) +
                ", handlerID=" + host::ToUTF8(kEventsHandlerID) + ", type=1)",
            std::string("Localize(key=") + kTitleKey + ")",
            "AddWindow(windowType=" + std::string(std::string_view(kEventsWindowTypeID)) +
                ", windowID=1, title=Events, contextID=0)"}));

    handler.reset();
    EXPECT_EQ(OpenReferences(), open);
}

// Adds and releases are compared separately. An add followed by a release would cancel out in
// OpenReferences and go unnoticed there.
TEST_F(EventsHandlerTest, AnEmptyProjectReferenceTouchesNoInterface) {
    const auto before = host::GetInterfaceRefStats();
    std::unique_ptr<Handler> handler(factory(u"events.1", InterfaceRef<IProject>()));
    ASSERT_NE(handler, nullptr);
    EXPECT_FALSE(handler->GetProject());
    handler.reset();
    const auto after = host::GetInterfaceRefStats();
    EXPECT_EQ(after.adds, before.adds);
    EXPECT_EQ(after.releases, before.releases);
}

TEST_F(EventsHandlerTest, AFailingHostCallDuringConstructionLeavesNoHandlerOrReference) {
    // The trial run starts from an empty window registry, as does each pass of the loop below, so
    // both go through the same sequence of calls.
    host::ClearWindowRegistry();
    // A successful construction is measured first. The difference between the two readings is the
    // number of points at which the loop can make a construction fail.
    const std::uint64_t start = host::CallLog::FailableCallCount();
    Make().reset();
    const std::uint64_t failable = host::CallLog::FailableCallCount() - start;
    ASSERT_GE(failable, 4u) << "the base, the window class, the title and the window";

    for (std::uint64_t n = 1; n <= failable; ++n) {
        SCOPED_TRACE(n);
        host::ClearWindowRegistry();
        // Read after the registry has been emptied, and compared after it has been emptied again,
        // so what the registry itself holds does not count as a leak of the handler.
        const auto blocks = host::AllocatorControl::Stats().liveBlocks;
        const std::int64_t open = OpenReferences();
        // The number counts from this point on: with n = 1 the first failable call of the next
        // Make raises, with n = 2 the second, up to the last one of the trial run.
        host::CallLog::FailCall(n);
        EXPECT_THROW(Make(), host::HostError);
        // Disarmed before the checks and the next pass, so that no leftover failure can strike a
        // call outside the construction.
        host::CallLog::ClearFailure();
        EXPECT_EQ(OpenReferences(), open);
        EXPECT_EQ(project->RefCount(), 1);
        host::ClearWindowRegistry();  // a class added before the failure stays registered
        EXPECT_EQ(host::AllocatorControl::Stats().liveBlocks, blocks);
    }
}

TEST_F(EventsHandlerTest, AFailingAllocationDuringConstructionLeavesNoHandlerOrReference) {
    host::ClearWindowRegistry();
    // As with the host calls, a successful run tells how many allocations a construction makes,
    // and each of them is then made to fail in turn.
    const std::uint64_t start = host::AllocatorControl::Stats().allocations;
    Make().reset();
    const std::uint64_t allocations = host::AllocatorControl::Stats().allocations - start;
    ASSERT_GE(allocations, 1u);

    for (std::uint64_t n = 1; n <= allocations; ++n) {
        SCOPED_TRACE(n);
        host::ClearWindowRegistry();
        const auto blocks = host::AllocatorControl::Stats().liveBlocks;
        const std::int64_t open = OpenReferences();
        host::AllocatorControl::FailAllocation(n);
        std::unique_ptr<Handler> handler;
        // The first allocation is the handler object, and the factory answers its failure with
        // null. Later ones happen while the object is being constructed, so std::bad_alloc comes
        // out of the factory and the object's memory has to be given back.
        if (n == 1) {
            handler = Make();
            EXPECT_EQ(handler, nullptr) << "no memory for the handler itself";
        } else {
            // When Make throws, the assignment does not take place and the handler stays null, so
            // nothing made here is alive when the blocks are compared.
            EXPECT_THROW(handler = Make(), std::bad_alloc);
        }
        host::AllocatorControl::ClearFailure();
        EXPECT_EQ(OpenReferences(), open);
        EXPECT_EQ(project->RefCount(), 1);
        host::ClearWindowRegistry();
        EXPECT_EQ(host::AllocatorControl::Stats().liveBlocks, blocks);
    }
}

TEST_F(EventsHandlerTest, TheTagIsOneObjectReadingEvents) {
    auto handler = Make();
    const std::string& tag = handler->GetHandlerTag();
    EXPECT_EQ(tag, "events");
    // Addresses are compared, not just text: repeated calls, and a second handler alive at the
    // same time, must return a reference to the very same string.
    EXPECT_EQ(&handler->GetHandlerTag(), &tag);
    auto other = Make();
    EXPECT_EQ(&other->GetHandlerTag(), &tag) << "module-wide";
}

// Each panel is created in its frame under the handler's id and the title of the moment, and
// made the active tab.
TEST_F(EventsHandlerTest, TheTitleIsLookedUpAfreshForTheWindowAndEachPanel) {
    // Loaded before Make because the constructor looks up the window's title; a catalogue loaded
    // afterwards would leave the window titled Events.
    host::LoadCatalogueText("$$$/Vorentas/Handlers/Events/Events=Ereignisse\n");
    auto handler = Make();
    const auto windows = host::Windows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].title, u"Ereignisse");

    WorkspaceFrame frame(400, 200);
    // Both panels open in the same frame, each after its own catalogue text is loaded. A title
    // kept from the constructor would still read Ereignisse here.
    for (const std::string title : {"Journal", "Protokoll"}) {
        host::LoadCatalogueText("$$$/Vorentas/Handlers/Events/Events=" + title + "\n");
        TabView* panel = nullptr;
        const auto calls = Recorded([&] { panel = handler->CreateTabView(&frame); });
        ASSERT_NE(panel, nullptr);
        // The open parenthesis in the prefix keeps out calls whose names merely begin with
        // TabView::Create.
        const auto created = Find(calls, "TabView::Create(");
        ASSERT_EQ(created.size(), 1u);
        EXPECT_EQ(calls[created[0]].ToString(),
                  "TabView::Create(view=" + host::ObjectName(panel) +
                      ", handlerID=" + host::ToUTF8(kEventsHandlerID) + ", title=" + title +
                      ", frame=" + host::ObjectName(&frame) + ", activate=true)");
        EXPECT_EQ(host::ToUTF8(panel->GetTitle()), title);
        EXPECT_EQ(panel->GetHandlerID(), kEventsHandlerID);
        // On the second pass the handler lets go of the first panel, which sat in this same frame,
        // and the frame must still end up naming the new one.
        EXPECT_EQ(frame.GetTabView(), panel);
    }
}

TEST_F(EventsHandlerTest, ASecondPanelReplacesTheFirstWithoutDestroyingIt) {
    auto handler = Make();
    WorkspaceFrame first(400, 200);
    WorkspaceFrame second(500, 300);
    TabView* firstPanel = handler->CreateTabView(&first);
    ASSERT_EQ(first.GetTabView(), firstPanel);
    // Taken while the first panel exists. Creating the second one deletes it, after which
    // firstPanel must not be dereferenced.
    const std::string firstName = host::ObjectName(firstPanel);

    TabView* secondPanel = nullptr;
    const auto calls = Recorded([&] { secondPanel = handler->CreateTabView(&second); });
    ASSERT_NE(secondPanel, nullptr);
    EXPECT_EQ(second.GetTabView(), secondPanel);
    EXPECT_EQ(first.GetTabView(), nullptr) << "the first panel is gone";
    // The first panel is deleted directly: it leaves its frame and its stations without a
    // TabView::Destroy call, unlike the panel held when the handler itself goes.
    EXPECT_TRUE(Find(calls, "TabView::Destroy").empty());

    // The new panel's list takes its station before the old panel's list disposes of its own,
    // and both happen before the new panel is created in its frame.
    const auto taken = Find(calls, "RegisterUniqueStation");
    const auto disposed = Find(calls, "DisposeStation");
    const auto created = Find(calls, "TabView::Create(view=" + host::ObjectName(secondPanel));
    ASSERT_EQ(taken.size(), 1u);
    ASSERT_EQ(disposed.size(), 1u);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_LT(taken[0], disposed[0]);
    EXPECT_LT(disposed[0], created[0]);
    EXPECT_TRUE(host::Stations::Instance().DanglingRegistrations().empty());

    // Events still reach the panel that is held, and nothing is left naming the deleted one.
    SDKErrors::Event event;
    event.type = 3;
    event.text = u"disk full";
    // Report puts the event in the buffer and Pump delivers the queued announcement, so a
    // registration still naming the deleted panel would be used here.
    host::EventBuffer::Instance().Report(event);
    host::UIQueue::Instance().Pump();
    second.LayoutAndPaint();

    const auto destroyed = Recorded([&] { handler.reset(); });
    const auto destroys = Find(destroyed, "TabView::Destroy(");
    // Exactly one destroy call, for the second panel, shows that the handler holds just the latest
    // panel it made.
    ASSERT_EQ(destroys.size(), 1u);
    EXPECT_EQ(destroyed[destroys[0]].ToString(),
              "TabView::Destroy(view=" + host::ObjectName(secondPanel) + ", flags=1)");
    EXPECT_EQ(second.GetTabView(), nullptr);
    EXPECT_NE(firstName, host::ObjectName(secondPanel));
    EXPECT_TRUE(host::Stations::Instance().DanglingRegistrations().empty());
}

TEST_F(EventsHandlerTest, DestructionDestroysThePanelThenWithdrawsTheClassThenDeletesThePanel) {
    auto handler = Make();
    WorkspaceFrame frame(400, 200);
    TabView* panel = handler->CreateTabView(&frame);
    // The name is copied now because resetting the handler deletes the panel and leaves the
    // pointer dangling.
    const std::string name = host::ObjectName(panel);

    const auto calls = Recorded([&] { handler.reset(); });
    const auto destroy = Find(calls, "TabView::Destroy(view=" + name + ", flags=1)");
    const auto withdraw = Find(calls, "RemoveWindowClass");
    // The panel's destructor stops its listening on the buffer station.
    const auto deleted =
        Find(calls, std::string("RemoveListener(station=") + host::kEventSuiteStation);
    ASSERT_EQ(destroy.size(), 1u);
    ASSERT_EQ(withdraw.size(), 1u);
    // Has to be fatal, since front() below needs at least one element.
    ASSERT_FALSE(deleted.empty());
    EXPECT_LT(destroy[0], withdraw[0]);
    // The first removal on the buffer station already comes after the withdrawal, so the panel
    // object was still alive while the class was being withdrawn.
    EXPECT_LT(withdraw[0], deleted.front());

    EXPECT_EQ(host::FindWindowClass(std::string(std::string_view(kEventsWindowTypeID))), nullptr);
    EXPECT_EQ(host::Windows().size(), 1u) << "the window stays registered";
    EXPECT_TRUE(host::Stations::Instance().ListenersOf(host::kEventSuiteStation).empty());
    EXPECT_TRUE(host::Stations::Instance().DanglingRegistrations().empty());
}

TEST_F(EventsHandlerTest, AHandlerWithoutAPanelOnlyWithdrawsItsClass) {
    auto handler = Make();
    ASSERT_NE(host::FindWindowClass(std::string(std::string_view(kEventsWindowTypeID))), nullptr);
    // Read with the handler alive, so the count after the reset must be strictly lower, not just
    // equal.
    const auto blocks = host::AllocatorControl::Stats().liveBlocks;
    const auto calls = Recorded([&] { handler.reset(); });
    // A single call in the whole record means that, with no panel held, no TabView::Destroy is
    // attempted.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].ToString(), "RemoveWindowClass(windowType=" +
                                       std::string(std::string_view(kEventsWindowTypeID)) + ")");
    EXPECT_EQ(host::FindWindowClass(std::string(std::string_view(kEventsWindowTypeID))), nullptr);
    EXPECT_LT(host::AllocatorControl::Stats().liveBlocks, blocks)
        << "the handler's memory returned";
}

}  // namespace
