// Live sessions: simulated plug-ins reporting from their threads, and the host's paced pump.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include "app/feed/InputError.h"
#include "app/feed/LivePlugins.h"
#include "app/output/StateDumper.h"
#include "app/session/DeliveryPacer.h"
#include "app/session/HostSession.h"
#include "app/session/LiveFeed.h"
#include "host/events/EventBuffer.h"
#include "host/events/SDKErrors.h"
#include "host/messaging/UIQueue.h"
#include "host/registry/ModuleLibrary.h"
#include "host/toolkit/TreeProbe.h"
#include "tests/support/TreeInput.h"

namespace {

using namespace std::chrono_literals;

TEST(LivePluginsTest, EveryThreadReportsAMixAndStopIsFinal) {
    host::EventBuffer::Instance().Clear();
    {
        app::LivePlugins plugins({20000, 4});
        while (plugins.Reported() < 2000) std::this_thread::sleep_for(5ms);
        plugins.Stop();
        const std::size_t reported = plugins.Reported();
        std::this_thread::sleep_for(20ms);
        EXPECT_EQ(plugins.Reported(), reported);
        const auto events = host::EventBuffer::Instance().Snapshot();
        EXPECT_EQ(events.size(), reported);
        std::set<int> types;
        std::set<std::string> plugins_seen;
        for (const auto& event : events) {
            types.insert(event.type);
            const std::string text = host::ToUTF8(event.text);
            plugins_seen.insert(text.substr(0, text.find(':')));
            EXPECT_FALSE(event.time.is_not_a_date_time());
        }
        EXPECT_EQ(types, (std::set<int>{1, 2, 3}));
        EXPECT_EQ(plugins_seen.size(), 4u);
    }
    host::EventBuffer::Instance().Clear();
    host::UIQueue::Instance().Discard();
}

// With nobody working with the list the pump waits half its last run's length, holds while asked
// to, and runs only when something is queued.
TEST(DeliveryPacerTest, PausesHalfThePumpsLengthAndHolds) {
    app::HostSession session(host::ModuleLibrary::DefaultPath(), 640, 240);
    session.OpenPanel();
    auto clock = app::DeliveryPacer::Clock::time_point{} + 1h;
    // The clock moves only while a pump runs: the next reading after its first one is later by
    // the time the pump takes.
    app::DeliveryPacer::Clock::duration pumpTakes{};
    app::DeliveryPacer pump([&session] { session.Settle(); },
                            [&] {
                                const auto at = clock;
                                clock += std::exchange(pumpTakes, {});
                                return at;
                            });
    const auto pumpTaking = [&](app::DeliveryPacer::Clock::duration length) {
        pumpTakes = length;
        const bool pumped = pump.DeliverIfDue();
        pumpTakes = {};
        return pumped;
    };
    const auto report = [] {
        SDKErrors::Event event;
        event.type = 1;
        event.text = host::FromUTF8("e");
        host::EventBuffer::Instance().Report(event);
    };
    EXPECT_FALSE(pumpTaking(100ms));  // nothing queued
    clock = app::DeliveryPacer::Clock::time_point{} + 1h;
    report();
    report();
    EXPECT_TRUE(pumpTaking(100ms));
    EXPECT_EQ(host::TreeProbe::RowCount(*session.Tree()), 2u);

    report();
    EXPECT_EQ(pump.UntilDue(), 50ms);
    EXPECT_FALSE(pump.DeliverIfDue());
    clock += 49ms;
    EXPECT_FALSE(pump.DeliverIfDue());
    clock += 1ms;
    pump.Hold();
    EXPECT_FALSE(pump.DeliverIfDue());
    pump.Release();
    EXPECT_TRUE(pumpTaking(10ms));
    EXPECT_EQ(host::TreeProbe::RowCount(*session.Tree()), 3u);
    EXPECT_EQ(pump.Deliveries(), 2u);
    EXPECT_EQ(pump.UntilDue(), 5ms);
}

void ReportOne() {
    SDKErrors::Event event;
    event.type = 1;
    event.text = host::FromUTF8("e");
    host::EventBuffer::Instance().Report(event);
}

// While nobody works with the list, a report that comes just after a pump has taken the queue
// is painted within three pumps: the one under way, the pause, its own. Someone's input brings
// back the pause of three pumps, which gives way to the short one kIdleAfter after the input.
TEST(DeliveryPacerTest, PacesByWhetherSomeoneWorksWithTheList) {
    using Clock = app::DeliveryPacer::Clock;
    app::HostSession session(host::ModuleLibrary::DefaultPath(), 640, 240);
    session.OpenPanel();
    auto clock = Clock::time_point{} + 1h;
    // The clock moves only while a pump runs, by the time it takes.
    Clock::duration pumpTakes{};
    bool reportDuringPump = false;
    app::DeliveryPacer pump(
        [&] {
            session.Settle();
            if (reportDuringPump) ReportOne();
            clock += pumpTakes;
        },
        [&] { return clock; });
    pump.HoldForTheUser([] { return false; });
    const auto pumpTaking = [&](Clock::duration length) {
        pumpTakes = length;
        return pump.DeliverIfDue();
    };
    const auto rows = [&] { return host::TreeProbe::RowCount(*session.Tree()); };

    ReportOne();
    const Clock::time_point arrival = clock;
    reportDuringPump = true;
    ASSERT_TRUE(pumpTaking(200ms));
    reportDuringPump = false;
    EXPECT_EQ(rows(), 1u);
    EXPECT_EQ(pump.DueAt(), arrival + 200ms + 100ms);
    clock = arrival + 300ms;
    EXPECT_TRUE(pumpTaking(200ms));
    EXPECT_EQ(rows(), 2u);
    EXPECT_LE(clock, arrival + 5 * 200ms / 2);

    // Input: the input pause, then the long pause until kIdleAfter since the input has passed,
    // which here falls between the short pause's end and the long one's.
    clock += 1s;
    const Clock::time_point input = clock;
    pump.NoteInput();
    ReportOne();
    EXPECT_EQ(pump.DueAt(), input + 500ms);
    clock = input + 500ms;
    EXPECT_TRUE(pumpTaking(400ms));
    ReportOne();
    EXPECT_EQ(pump.DueAt(), input + app::DeliveryPacer::kIdleAfter);
    clock = input + 1999ms;
    EXPECT_FALSE(pump.DeliverIfDue());
    clock = input + 2000ms;
    EXPECT_TRUE(pumpTaking(100ms));
    EXPECT_EQ(rows(), 4u);
    ReportOne();
    EXPECT_EQ(pump.UntilDue(), 50ms);

    // Input again: three times the pump's length after the input pause.
    clock += 100ms;
    const Clock::time_point again = clock;
    pump.NoteInput();
    clock = again + 500ms;
    EXPECT_TRUE(pumpTaking(100ms));
    ReportOne();
    EXPECT_EQ(pump.UntilDue(), 300ms);
    EXPECT_EQ(pump.DueAt(), again + 900ms);
}

// The holds of a list someone works with: a selection holds until it goes, input holds for
// half a second, a box holds until it closes, and emptying the buffer goes through the first
// two. Without them (a headless run) input changes nothing.
TEST(DeliveryPacerTest, HoldsForTheUserUntilLetGo) {
    using Clock = app::DeliveryPacer::Clock;
    app::HostSession session(host::ModuleLibrary::DefaultPath(), 640, 240);
    session.OpenPanel();
    auto clock = Clock::time_point{} + 1h;
    bool selected = false;
    app::DeliveryPacer pump([&session] { session.Settle(); }, [&] { return clock; });
    const auto rows = [&] { return host::TreeProbe::RowCount(*session.Tree()); };

    pump.NoteInput();
    ReportOne();
    EXPECT_EQ(pump.DueAt(), Clock::time_point{});
    EXPECT_TRUE(pump.DeliverIfDue());

    pump.HoldForTheUser([&] { return selected; });
    EXPECT_EQ(pump.DueAt(), std::nullopt);  // nothing queued
    pump.NoteInput();
    ReportOne();
    EXPECT_TRUE(pump.HeldByInput());
    EXPECT_EQ(pump.DueAt(), clock + 500ms);
    clock += 499ms;
    EXPECT_FALSE(pump.DeliverIfDue());
    clock += 1ms;
    EXPECT_FALSE(pump.HeldByInput());
    EXPECT_TRUE(pump.DeliverIfDue());
    EXPECT_EQ(rows(), 2u);

    selected = true;
    ReportOne();
    clock += 1h;
    EXPECT_TRUE(pump.HeldBySelection());
    EXPECT_EQ(pump.DueAt(), std::nullopt);
    EXPECT_FALSE(pump.DeliverIfDue());
    EXPECT_EQ(rows(), 2u);
    selected = false;
    ASSERT_NE(pump.DueAt(), std::nullopt);
    EXPECT_LE(*pump.DueAt(), clock);
    pump.Hold();
    EXPECT_EQ(pump.DueAt(), std::nullopt);
    EXPECT_FALSE(pump.DeliverIfDue());
    pump.Release();
    EXPECT_TRUE(pump.DeliverIfDue());
    EXPECT_EQ(rows(), 3u);

    selected = true;
    pump.NoteInput();
    host::EventBuffer::Instance().Clear();
    EXPECT_FALSE(pump.HeldBySelection());
    EXPECT_FALSE(pump.HeldByInput());
    EXPECT_TRUE(pump.DeliverIfDue());
    EXPECT_EQ(rows(), 0u);
    ReportOne();
    EXPECT_TRUE(pump.HeldBySelection());  // until the next clear
}

// A selection's hold outlasts the session: the list stays as the user saw it and the dump
// counts the rest. Events held only by the input pause are delivered at the end.
TEST(LiveFeedTest, FinishKeepsWhatASelectionHoldsAndDeliversWhatInputHeld) {
    for (const bool select : {true, false}) {
        SCOPED_TRACE(select ? "a row selected" : "input only");
        app::HostSession session(host::ModuleLibrary::DefaultPath(), 640, 240);
        ReportOne();
        ReportOne();
        host::UIQueue::Instance().Pump();
        session.OpenPanel();
        std::ostringstream errors;
        app::LiveFeed live(session, std::nullopt, std::nullopt, errors);
        live.HoldForTheUser();
        UI_MultiColumnTree& tree = *session.Tree();
        if (select) tree_input::ClickRow(tree, 1);
        live.NoteInput();
        for (int k = 0; k < 3; ++k) ReportOne();
        EXPECT_FALSE(live.Tick());
        EXPECT_EQ(app::HostSession::HeldEvents(), 3u);
        EXPECT_EQ(app::StateDumper::Dump(session)["heldEvents"], 3);
        live.Finish();
        EXPECT_EQ(host::TreeProbe::RowCount(tree), select ? 2u : 5u);
        EXPECT_EQ(host::TreeProbe::SelectedIndices(tree),
                  select ? std::vector<std::size_t>{1} : std::vector<std::size_t>{});
        EXPECT_EQ(app::HostSession::HeldEvents(), select ? 3u : 0u);
    }
}

// Escape on the tree lets the held events in at the next turn that is due.
TEST(LiveFeedTest, ClearingTheSelectionLetsHeldEventsIn) {
    app::HostSession session(host::ModuleLibrary::DefaultPath(), 640, 240);
    ReportOne();
    host::UIQueue::Instance().Pump();
    session.OpenPanel();
    std::ostringstream errors;
    app::LiveFeed live(session, std::nullopt, std::nullopt, errors);
    live.HoldForTheUser();
    UI_MultiColumnTree& tree = *session.Tree();
    tree_input::ClickRow(tree, 0);
    ReportOne();
    EXPECT_EQ(live.NextDue(), std::nullopt);
    EXPECT_FALSE(live.Tick());
    tree_input::Key(tree, host::InputKey::Escape);
    ASSERT_NE(live.NextDue(), std::nullopt);
    EXPECT_LE(*live.NextDue(), app::LiveFeed::Clock::now());
    EXPECT_TRUE(live.Tick());
    EXPECT_EQ(host::TreeProbe::RowCount(tree), 2u);
    EXPECT_EQ(app::HostSession::HeldEvents(), 0u);
}

}  // namespace

// A followed file's change is seen on the next turn where the system notifies (at once after the
// write, with no poll due); its rows arrive with the pump, its bad lines are named and counted.
TEST(LiveFeedTest, AFollowedFileIsReadOnTheTurnAfterItChanges) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("nelvara-live-session-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "events.jsonl";
    std::ofstream(file) << "{\"type\": 1, \"text\": \"loaded\"}\n";
    {
        app::HostSession session(host::ModuleLibrary::DefaultPath(), 640, 240);
        session.OpenPanel();
        std::ostringstream errors;
        app::FileFollower follower(file.string());
        follower.Poll();
        app::LiveFeed live(session, std::nullopt, std::move(follower), errors);
        live.Tick();
        EXPECT_EQ(host::TreeProbe::RowCount(*session.Tree()), 0u);
        std::ofstream(file, std::ios::app) << "{\"type\": 2, \"text\": \"new\"}\nbad\n";
        const bool notified = live.Tick();
        if (!notified) {
            // Where nothing notifies, the next slow poll brings it.
            std::this_thread::sleep_for(app::FileFollower::kPollInterval);
            EXPECT_TRUE(live.Tick());
        }
        EXPECT_EQ(host::TreeProbe::RowCount(*session.Tree()), 1u);
        EXPECT_EQ(errors.str().rfind("nelvara-host: " + file.string() + ":3:", 0), 0u)
            << errors.str();
        EXPECT_EQ(live.SkippedLines(), 1u);
        live.Finish();
    }
    host::EventBuffer::Instance().Clear();
    host::UIQueue::Instance().Discard();
    fs::remove_all(dir);
}
