// Plug-in threads report as fast as they can while the UI thread pumps, rebuilds and paints.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/plugin/PluginHost.h"
#include "host/core/Environment.h"
#include "host/core/Project.h"
#include "host/events/EventBuffer.h"
#include "host/messaging/Stations.h"
#include "host/messaging/UIQueue.h"
#include "host/registry/Module.h"
#include "host/toolkit/TreeProbe.h"
#include "host/ui/MessageBox.h"
#include "host/ui/WindowRegistry.h"
#include "host/ui/WorkspaceFrame.h"
#include "module/EventsHandler.h"
#include "tests/list/EventsTextViewTestHelper.h"
#include "tests/panel/EventsViewTestHelper.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TreeInput.h"

namespace {

// Stress tests in which several threads report events into the shared event buffer while the
// test's own thread keeps pumping the UI queue, scrolling the tree and painting the frame. One
// test starts its own threads and keeps the position returned for every report; the other loads a
// plug-in library and recovers thread and sequence from each event's text. Both stop the
// reporters, pump and paint once more, and only then compare the buffer with the list and the
// tree's rows. The buffer, queue and stations are process-wide, so each test clears the first two
// at its start and end.
constexpr int kPluginThreads = 4;
constexpr int kEventsPerThread = 1500;

// Builds the text that identifies one event, such as "plug-in 2 event 7". The reporting thread and
// the later check both call it, so a mismatch at a position means another event landed there.
std::string EventText(int thread, int sequence) {
    return "plug-in " + std::to_string(thread) + " event " + std::to_string(sequence);
}

TEST(LoadTest, ConcurrentReportsAllReachTheListInTheOrderTheHostAcceptedThem) {
    host::EventBuffer::Instance().Clear();
    host::UIQueue::Instance().Discard();
    auto& buffer = host::EventBuffer::Instance();
    const auto& stations = host::Stations::Instance();

    host::Project* project = host::Project::Create("load");
    std::unique_ptr<Handler> handler(
        Nelvara::CreateHandler(kEventsHandlerID, InterfaceRef<IProject>(project)));
    ASSERT_NE(handler, nullptr);
    WorkspaceFrame frame(640, 400);
    auto* panel = static_cast<Nelvara::EventsView*>(handler->CreateTabView(&frame));
    UI_MultiColumnTree* tree = host::TreeProbe::FindTree(frame.RootNode().get());
    ASSERT_NE(tree, nullptr);

    // Each thread notes the position the host gave each of its events.
    std::vector<std::vector<std::size_t>> accepted(kPluginThreads);
    // Starts at the full thread count rather than being raised by each thread, so the pump loop
    // cannot see zero before the threads have begun.
    std::atomic<int> running{kPluginThreads};
    std::vector<std::thread> plugins;
    for (int t = 0; t < kPluginThreads; ++t) {
        // t is captured by value because the loop variable changes while the threads run. Each
        // thread writes only its own inner vector and the outer one is never resized, so no lock
        // is needed; the results are read after the joins.
        plugins.emplace_back([&, t] {
            accepted[t].reserve(kEventsPerThread);
            for (int i = 0; i < kEventsPerThread; ++i) {
                SDKErrors::Event e;
                e.type = 1 + (i % 3);
                e.text = host::FromUTF8(EventText(t, i));
                accepted[t].push_back(buffer.Report(std::move(e)));
            }
            // Comes after the thread's last report, so once the UI thread reads zero, every Report
            // call has returned.
            running.fetch_sub(1);
        });
    }

    // Both counters may already hold counts from earlier activity, so the test works with
    // differences from these starting values.
    const std::size_t pumps0 = host::UIQueue::Instance().PumpCount();
    const std::size_t broadcasts0 = stations.BroadcastCount(host::kEventSuiteStation);
    long scroll = 1;
    // The running count is read first: only when no thread can report any more does an empty queue
    // mean that the work is finished.
    while (running.load() > 0 || host::UIQueue::Instance().Pending() > 0) {
        host::UIQueue::Instance().Pump();
        tree_input::ScrollBy(*tree, scroll);
        // Sweeps that grow each way, starting over before the step could overflow.
        scroll = std::abs(scroll) < (1L << 20) ? -scroll * 3 : 1;
        frame.LayoutAndPaint();
    }
    for (auto& plugin : plugins) plugin.join();
    host::UIQueue::Instance().Pump();
    frame.LayoutAndPaint();
    const std::size_t pumps = host::UIQueue::Instance().PumpCount() - pumps0;
    const std::size_t rebuilds = stations.BroadcastCount(host::kEventSuiteStation) - broadcasts0;

    // Every event once, at the position the host accepted it, in each thread's own order.
    const std::size_t reported = std::size_t{kPluginThreads} * kEventsPerThread;
    const auto events = buffer.Snapshot();
    ASSERT_EQ(events.size(), reported);
    std::vector<int> seen(reported, 0);
    std::size_t misplaced = 0;
    for (int t = 0; t < kPluginThreads; ++t) {
        for (int i = 0; i < kEventsPerThread; ++i) {
            const std::size_t at = accepted[t][i];
            // Guards the indexing below: seen has this many entries, and events was just asserted
            // to have the same size.
            ASSERT_LT(at, reported);
            ++seen[at];
            if (host::ToUTF8(events[at].text) != EventText(t, i)) ++misplaced;
            if (i > 0 && at <= accepted[t][i - 1]) ++misplaced;
        }
    }
    EXPECT_EQ(misplaced, 0u);
    std::size_t lost = 0;
    // Counts positions not used exactly once. If position 7 were handed out twice and 8 never,
    // both would count and lost would be 2.
    for (int count : seen) lost += count == 1 ? 0 : 1;

    // The list holds the same copy and one row per event.
    Nelvara::EventsTextViewTestHelper list(Nelvara::EventsViewTestHelper(*panel).List());
    EXPECT_EQ(list.EventCount(), reported);
    EXPECT_EQ(host::TreeProbe::RowCount(*tree), reported);

    std::printf(
        "[ load     ] %zu events reported by %d threads, %zu lost or duplicated; "
        "%zu rebuilds for %zu pumps\n",
        reported, kPluginThreads, lost, rebuilds, pumps);
    EXPECT_EQ(lost, 0u);
    // Changes made between two pumps share one announcement.
    EXPECT_GE(rebuilds, 1u);
    EXPECT_LE(rebuilds, pumps);

    // The handler was given a reference to the project, so it must go before the count is checked;
    // the 1 left is the reference from Create, which Release gives up.
    handler.reset();
    buffer.Clear();
    host::UIQueue::Instance().Discard();
    host::ClearWindowRegistry();
    EXPECT_EQ(project->RefCount(), 1);
    project->Release();
}

// Replaces any existing value. An empty value removes the variable on Windows but leaves it set
// and empty elsewhere. Changing the environment while other threads read it is not thread-safe, so
// the calls here come before the plug-in starts and after it is unloaded.
void SetEnvironment(const std::string& name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name.c_str(), value.c_str());
#else
    ::setenv(name.c_str(), value.c_str(), 1);
#endif
}

// A plug-in library loaded as --plugin loads it, its 8 threads reporting at once through the
// reporter it was handed while the UI thread pumps, rebuilds and paints.
TEST(LoadTest, PluginReportingFromEightThreadsWhileTheUIThreadPumps) {
    constexpr int kThreads = 8;
    constexpr int kEach = 2000;
    host::EventBuffer::Instance().Clear();
    host::UIQueue::Instance().Discard();
    auto& buffer = host::EventBuffer::Instance();

    const char* bin = std::getenv("NELVARA_BIN");
    // An unset or empty variable falls back to the directory of SelfPath(). The text is copied
    // into a path here, before the environment changes below could invalidate the pointer from
    // getenv.
    const std::filesystem::path dir =
        bin && *bin ? std::filesystem::path(bin) : testsupport::SelfPath().parent_path();
    const std::filesystem::path done =
        std::filesystem::temp_directory_path() /
        ("nelvara-load-done-" + std::to_string(std::random_device{}()));
    // The wait loop ends as soon as this path exists, so a leftover file would end it too early.
    std::filesystem::remove(done);
    SetEnvironment("NELVARA_TEST_PLUGIN_THREADS", std::to_string(kThreads));
    SetEnvironment("NELVARA_TEST_PLUGIN_EVENTS", std::to_string(kEach));
    SetEnvironment("NELVARA_TEST_PLUGIN_DONE", done.string());

    host::Project* project = host::Project::Create("load");
    std::unique_ptr<Handler> handler(
        Nelvara::CreateHandler(kEventsHandlerID, InterfaceRef<IProject>(project)));
    ASSERT_NE(handler, nullptr);
    WorkspaceFrame frame(640, 400);
    auto* panel = static_cast<Nelvara::EventsView*>(handler->CreateTabView(&frame));
    UI_MultiColumnTree* tree = host::TreeProbe::FindTree(frame.RootNode().get());
    ASSERT_NE(tree, nullptr);

    app::PluginHost plugins(
        {(dir / "plugins" / (std::string("nelvara-test-plugin-a") + NELVARA_PLUGIN_SUFFIX))
             .string()});
    plugins.Start();
    // The plug-in makes its file once every thread has had all of its reports answered.
    std::size_t pumps = 0;
    long scroll = 1;
    while (!std::filesystem::exists(done)) {
        host::UIQueue::Instance().Pump();
        tree_input::ScrollBy(*tree, scroll);
        scroll = std::abs(scroll) < (1L << 20) ? -scroll * 3 : 1;
        frame.LayoutAndPaint();
        ++pumps;
    }
    plugins.Stop();
    plugins.Unload();
    // Stopping makes one more report, after the loop's last pump, so another pump and paint are
    // needed before the list is compared.
    host::UIQueue::Instance().Pump();
    frame.LayoutAndPaint();
    SetEnvironment("NELVARA_TEST_PLUGIN_DONE", "");

    std::string refused;
    // The stream is a temporary that closes at the end of this statement, before the file is
    // removed, which Windows requires. A missing or empty file leaves the string empty and fails
    // the comparison with "0".
    std::ifstream(done) >> refused;
    std::filesystem::remove(done);
    EXPECT_EQ(refused, "0");

    // Every report, once, each thread's in its own order, then the one made while stopping.
    const std::size_t total = std::size_t{kThreads} * kEach + 1;
    EXPECT_EQ(plugins.Reported(), total);
    const auto events = buffer.Snapshot();
    ASSERT_EQ(events.size(), total);
    std::vector<int> next(kThreads, 0);
    std::size_t misplaced = 0;
    // Leaves out the last event, which is checked separately because its text has no numbers.
    for (std::size_t i = 0; i + 1 < events.size(); ++i) {
        int thread = -1;
        int k = -1;
        // The range tests run before next is indexed. The expected number advances even on a
        // mismatch: if 6 and 5 arrive swapped, both count as misplaced and 7 matches again,
        // whereas a skipped number makes every later event of that thread count.
        if (std::sscanf(host::ToUTF8(events[i].text).c_str(), "a %d %d", &thread, &k) != 2 ||
            thread < 0 || thread >= kThreads || k != next[thread]++) {
            ++misplaced;
        }
    }
    EXPECT_EQ(misplaced, 0u);
    EXPECT_EQ(host::ToUTF8(events.back().text), "a stopping");
    Nelvara::EventsTextViewTestHelper list(Nelvara::EventsViewTestHelper(*panel).List());
    EXPECT_EQ(list.EventCount(), total);
    EXPECT_EQ(host::TreeProbe::RowCount(*tree), total);
    std::printf("[ load     ] %zu events reported by a plug-in's %d threads over %zu pumps\n",
                total, kThreads, pumps);

    handler.reset();
    buffer.Clear();
    host::UIQueue::Instance().Discard();
    host::ClearWindowRegistry();
    EXPECT_EQ(project->RefCount(), 1);
    project->Release();
}

}  // namespace
