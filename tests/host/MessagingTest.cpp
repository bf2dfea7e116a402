/*
 * Exercises message delivery, the UI queue, the event buffer and the call log together. A
 * broadcast reaches a station's listeners at once, while a posted one, like the buffer's change
 * announcement, waits until the queue is pumped. The queue, buffer, call log and allocator counts
 * are shared by the whole process, so tests drain or clear them first and compare allocator counts
 * with an earlier snapshot. Hooks, sinks and listeners that refer to a test's locals have to be
 * detached, or their station disposed, before later tests use the same shared objects.
 */
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/core/Allocator.h"
#include "host/core/CallLog.h"
#include "host/core/SpareMemory.h"
#include "host/events/EventBuffer.h"
#include "host/messaging/Listener.h"
#include "host/messaging/StationRegistry.h"
#include "host/messaging/StationUtils.h"
#include "host/messaging/Stations.h"
#include "host/messaging/UIQueue.h"

namespace {

// Two otherwise identical message types, which differ only in the type their id is computed from.
class Ping : public MessageImpl<Ping> {};
class Pong : public MessageImpl<Pong> {};

// A listener that logs what it receives and runs an action on receipt.
class ScriptedListener : public Listener {
public:
    ScriptedListener(std::string name, std::string& log) : name(std::move(name)), log(log) {}
    // The name is logged before the action runs, so a listener that removes itself or disposes the
    // station still shows that it was called.
    void ReceiveMessage(const Message&) override {
        log += name + " ";
        if (onReceive) onReceive();
    }
    std::function<void()> onReceive;

private:
    std::string name;
    std::string& log;
};

// Gives each test a station of its own, so its broadcasts reach only the listeners it added. A
// test's local listeners are destroyed before TearDown, so registrations it did not remove outlast
// them until the station is disposed here.
class MessagingTest : public ::testing::Test {
protected:
    void SetUp() override { station = StationRegistry::RegisterUniqueStation(); }
    void TearDown() override { StationRegistry::DisposeStation(station); }
    void Broadcast() { StationUtils::BroadcastMessage(station, Ping()); }

    ImmutableString station;
    std::string log;
};

// Delivery follows the order of registration, and changes made on the way count at once for
// removals but only from the next broadcast for additions.
TEST_F(MessagingTest, ListenerChangesDuringABroadcastTakeEffectSafely) {
    ScriptedListener a("a", log), b("b", log), c("c", log), late("late", log);
    for (auto* l : {&a, &b, &c}) StationUtils::AddListener(station, l);

    // a removes b before b's turn, adds late (not called in this broadcast), removes itself.
    a.onReceive = [&] {
        StationUtils::RemoveListener(station, &b);
        StationUtils::AddListener(station, &late);
        StationUtils::RemoveListener(station, &a);
    };
    Broadcast();
    // b lost its turn although it was registered when the broadcast began; c, after it, is still
    // reached.
    EXPECT_EQ(log, "a c ");

    log.clear();
    a.onReceive = nullptr;
    Broadcast();
    // a and b are gone, and late follows c because it was added after it.
    EXPECT_EQ(log, "c late ");
}

// By the time b acts, a has had its turn and b is having its own. Putting both back must count as
// new registrations, which wait for the next broadcast; otherwise the log would go on past "a b ".
TEST_F(MessagingTest, RemovingAndReaddingDuringABroadcastDoesNotDeliverTwice) {
    ScriptedListener a("a", log), b("b", log);
    StationUtils::AddListener(station, &a);
    StationUtils::AddListener(station, &b);
    b.onReceive = [&] {
        StationUtils::RemoveListener(station, &a);
        StationUtils::AddListener(station, &a);
        StationUtils::RemoveListener(station, &b);
        StationUtils::AddListener(station, &b);
    };
    Broadcast();
    EXPECT_EQ(log, "a b ");
}

TEST_F(MessagingTest, DisposingTheStationDuringABroadcastStopsDelivery) {
    ScriptedListener a("a", log), b("b", log);
    StationUtils::AddListener(station, &a);
    StationUtils::AddListener(station, &b);
    // The station goes while its own broadcast is still running, so delivery must not go on to b
    // or rely on the station's list afterwards.
    a.onReceive = [&] { StationRegistry::DisposeStation(station); };
    Broadcast();
    EXPECT_EQ(log, "a ");
    EXPECT_FALSE(host::Stations::Instance().StationExists(station.ToString()));
}

TEST_F(MessagingTest, ARegistrationLeftByADeletedListenerIsSeenAndNotDelivered) {
    auto doomed = std::make_unique<ScriptedListener>("doomed", log);
    StationUtils::AddListener(station, doomed.get());
    // The listener is destroyed without being removed, which leaves its entry at the station. The
    // host must recognise that entry as dangling and pass over it, since calling it would use
    // freed memory.
    doomed.reset();
    ASSERT_EQ(host::Stations::Instance().DanglingRegistrations().size(), 1u);
    Broadcast();
    EXPECT_EQ(log, "");
}

// The id is a hash of the compiler's name for the type. The literal below is the Itanium C++ ABI
// spelling, with each part led by its length: 9 for SDKErrors, 21 for SDKEventBufferChanged.
// Renaming or moving the type therefore changes its id.
TEST(MessageTest, IdsComeFromTheDecoratedNameAndCopiesKeepThem) {
    EXPECT_EQ(Ping::TypeID(), HashMessageTypeNameToMessageID(typeid(Ping).name()));
    EXPECT_NE(Ping::TypeID(), Pong::TypeID());
    EXPECT_NE(Ping::TypeID(), 0u);
    // The same name always gives the same id, whatever the process.
    EXPECT_EQ(HashMessageTypeNameToMessageID("N9SDKErrors21SDKEventBufferChangedE"),
              SDKErrors::SDKEventBufferChanged::TypeID());

    const auto before = host::AllocatorControl::Stats();
    // Copy hands the caller a new object to own, hence the unique_ptr.
    std::unique_ptr<Message> copy(Ping().Copy());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetID(), Ping::TypeID());
    // When memory runs out, Copy reports it with a null pointer, not an exception, so callers have
    // to test the result.
    host::AllocatorControl::FailAllocation(1);
    EXPECT_EQ(Ping().Copy(), nullptr);
    host::AllocatorControl::ClearFailure();
    copy.reset();
    EXPECT_EQ(host::AllocatorControl::Stats().liveBlocks, before.liveBlocks);
}

TEST_F(MessagingTest, DeferredBroadcastWaitsForThePumpAndCanRepeat) {
    ScriptedListener a("a", log);
    StationUtils::AddListener(station, &a);
    // The Ping is a temporary that is gone after this statement, so the deferred call has to carry
    // a message of its own.
    auto deferred = Ping().DeferredBroadcast(station);
    host::UIQueue::Instance().Post(deferred);
    EXPECT_EQ(log, "");
    host::UIQueue::Instance().Pump();
    EXPECT_EQ(log, "a ");
    // Calling it directly broadcasts at once without the queue, and having run once from the pump
    // does not use it up.
    deferred();
    EXPECT_EQ(log, "a a ");
}

// A loop asleep on the UI thread is woken by whichever thread posts; a removed hook is not
// called again.
TEST_F(MessagingTest, APostCallsThePostHookOnThePostingThread) {
    std::vector<std::thread::id> woken;
    std::mutex mutex;
    // The hook runs on whichever thread posts, so access to what it shares is locked.
    host::UIQueue::Instance().SetPostHook([&] {
        std::lock_guard lock(mutex);
        woken.push_back(std::this_thread::get_id());
    });
    std::thread::id poster;
    std::thread thread([&] {
        poster = std::this_thread::get_id();
        host::UIQueue::Instance().Post([] {});
    });
    thread.join();
    // The hook refers to locals of this test, so it must be removed before they go out of scope.
    host::UIQueue::Instance().SetPostHook(nullptr);
    host::UIQueue::Instance().Post([] {});
    // Both posts are run, the one made with the hook and the one made without. The hook only
    // signals; it does not decide what is queued.
    EXPECT_EQ(host::UIQueue::Instance().Pump(), 2u);
    EXPECT_EQ(woken, std::vector<std::thread::id>{poster});
}

// Counts one kind of message and ignores others sent to the same station.
class CountingListener : public Listener {
public:
    void ReceiveMessage(const Message& m) override {
        if (m.GetID() == SDKErrors::SDKEventBufferChanged::TypeID()) ++announcements;
    }
    int announcements = 0;
};

TEST(EventBufferTest, ReportsFromSeveralThreadsAreAllKeptAndAnnouncedOncePerPump) {
    auto& buffer = host::EventBuffer::Instance();
    buffer.Clear();
    // Pumping before the listener is added delivers any announcement still waiting, including one
    // from the clear, so it cannot be counted below.
    host::UIQueue::Instance().Pump();
    CountingListener listener;
    const auto station = ImmutableString::CreateStatic(host::kEventSuiteStation);
    StationUtils::AddListener(station, &listener);

    constexpr int kThreads = 4, kPerThread = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kPerThread; ++i) {
                SDKErrors::Event e;
                // The thread's number goes in type and the report's index in hostValue, which lets
                // the order be checked per thread once the reports are mixed.
                e.type = t;
                e.hostValue = static_cast<std::uint64_t>(i);
                host::EventBuffer::Instance().Report(std::move(e));
            }
        });
    }
    // The threads finish before the pump, so all 2000 reports are waiting on a single
    // announcement.
    for (auto& t : threads) t.join();
    host::UIQueue::Instance().Pump();
    EXPECT_EQ(listener.announcements, 1);

    std::vector<SDKErrors::Event> copy;
    SDKErrors::GetEventBuffer(copy);
    ASSERT_EQ(copy.size(), static_cast<std::size_t>(kThreads * kPerThread));
    // Each thread's reports keep their order.
    std::vector<std::uint64_t> next(kThreads, 0);
    // For each thread, next holds the index expected next: thread 2's first event must carry 0,
    // its second 1, and so on. A lost, repeated or reordered report breaks the run.
    for (const auto& e : copy) EXPECT_EQ(e.hostValue, next[e.type]++);

    SDKErrors::ClearEventBuffer(true);
    host::UIQueue::Instance().Pump();
    EXPECT_EQ(listener.announcements, 2);
    EXPECT_EQ(buffer.Size(), 0u);
    // The station is shared and the listener is a local, so its registration must not outlast the
    // test.
    StationUtils::RemoveListener(station, &listener);
}

// The buffer keeps its texts in large shared chunks: texts of every length come back whole, a
// failed report leaves the buffer as it was, and clearing gives all of it back.
TEST(EventBufferTest, TextsComeBackWholeAndClearingFreesThem) {
    auto& buffer = host::EventBuffer::Instance();
    buffer.Clear();
    host::UIQueue::Instance().Pump();
    // The lengths run from empty to 300000 units, with a lone surrogate that must come back
    // unchanged, not be replaced as in a conversion to UTF-8.
    const std::vector<UString> texts = {
        UString(),           UString(u"a"),         UString(1, u'\xD800'),
        UString(3000, u'x'), UString(300000, u'y'), UString(u"caf\u00E9 \U0001F600")};
    const auto before = host::AllocatorControl::Stats();
    {
        // The inner block destroys the test's own events and the snapshot before the final count,
        // so what is compared there is the buffer's memory.
        std::vector<SDKErrors::Event> reported;
        for (int round = 0; round < 40; ++round) {
            for (std::size_t i = 0; i < texts.size(); ++i) {
                SDKErrors::Event e;
                e.type = round;
                e.text = texts[i];
                // Details take the texts in reverse, so a record mixes lengths: the one with
                // 300000 units of text has "a" as its details.
                e.details = texts[texts.size() - 1 - i];
                e.hostFlag = i % 2;
                reported.push_back(e);
            }
        }
        buffer.ReportAll(reported);
        // One single report follows the bulk one, so both ways in are covered by the same
        // comparison.
        buffer.Report(reported.back());

        // A report that fails part way, at its long text, changes nothing.
        std::vector<SDKErrors::Event> more(reported.begin(), reported.begin() + 6);
        host::AllocatorControl::FailAllocation(2, true);  // after the room for the records
        EXPECT_THROW(buffer.ReportAll(std::move(more)), std::bad_alloc);
        host::AllocatorControl::ClearFailure();

        // Matches the single report above: 40 rounds of 6 plus 1 make 241 events. Anything left by
        // the failed report would make the snapshot longer.
        reported.push_back(reported.back());
        const std::vector<SDKErrors::Event> kept = buffer.Snapshot();
        ASSERT_EQ(kept.size(), reported.size());
        for (std::size_t i = 0; i < kept.size(); ++i) {
            EXPECT_EQ(kept[i].type, reported[i].type);
            EXPECT_EQ(kept[i].hostFlag, reported[i].hostFlag);
            EXPECT_TRUE(kept[i].text == reported[i].text) << i;
            EXPECT_TRUE(kept[i].details == reported[i].details) << i;
        }
    }
    buffer.Clear();
    host::UIQueue::Instance().Pump();
    EXPECT_EQ(host::AllocatorControl::Stats().liveBlocks, before.liveBlocks);
}

// A clear of a large buffer gives its texts back at once and keeps the records' room for the
// events to come, until the host's spare memory goes; events reported into that room are the
// buffer's only ones.
TEST(EventBufferTest, AClearOfALargeBufferKeepsTheRecordsRoomUntilTheSpareMemoryGoes) {
    auto& buffer = host::EventBuffer::Instance();
    auto& queue = host::UIQueue::Instance();
    buffer.Clear();
    queue.Pump();
    // Room kept by an earlier clear would be counted in the snapshot and upset the block counts,
    // so it is released first.
    host::ReleaseSpareMemory();
    SDKErrors::Event e;
    e.text = u"a text longer than a string holds in itself";
    const auto before = host::AllocatorControl::Stats();
    constexpr std::int64_t kEvents = 20000;
    buffer.ReportAll(std::vector<SDKErrors::Event>(kEvents, e));
    queue.Pump();
    buffer.Clear();
    queue.Pump();
    const auto cleared = host::AllocatorControl::Stats();
    // One block remains, the records' room. The byte check asks for at least 40 bytes an event,
    // 800000 in all, which shows that the room was not shrunk.
    EXPECT_EQ(cleared.liveBlocks, before.liveBlocks + 1);
    EXPECT_GE(cleared.liveBytes, before.liveBytes + kEvents * 40);

    {
        // Types 1 to 3 mark the new events, so a leftover from the 20000 would show as a wrong
        // type or a larger count.
        std::vector<SDKErrors::Event> again(3, e);
        for (int i = 0; i < 3; ++i) again[i].type = i + 1;
        buffer.ReportAll(std::move(again));
        host::ReleaseSpareMemory();  // the room is in use
        // The snapshot is taken after the release, which must not free room that holds live
        // records.
        const auto kept = buffer.Snapshot();
        ASSERT_EQ(kept.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(kept[i].type, i + 1);
            EXPECT_TRUE(kept[i].text == e.text);
        }
    }
    buffer.Clear();
    queue.Pump();
    // With the buffer empty again, the same release does free the room, and both counts return to
    // where they began.
    host::ReleaseSpareMemory();
    EXPECT_EQ(host::AllocatorControl::Stats().liveBlocks, before.liveBlocks);
    EXPECT_EQ(host::AllocatorControl::Stats().liveBytes, before.liveBytes);
}

// Plug-ins report one event at a time: the records' room grows geometrically, so a long run of
// single reports allocates a few times, not once a report (each a copy of every record).
TEST(EventBufferTest, SingleReportsGrowTheRecordsGeometrically) {
    auto& buffer = host::EventBuffer::Instance();
    buffer.Clear();
    host::UIQueue::Instance().Pump();
    SDKErrors::Event e;
    e.text = u"short";
    buffer.Report(e);  // the first chunk of texts
    constexpr int kReports = 4000;
    const auto before = host::AllocatorControl::Stats();
    for (int i = 1; i < kReports; ++i) buffer.Report(e);
    const auto after = host::AllocatorControl::Stats();
    EXPECT_EQ(buffer.Size(), static_cast<std::size_t>(kReports));
    // Growth by doubling from one record passes 4000 after twelve steps, well under the limit;
    // growing at each of the 3999 reports would far exceed it.
    EXPECT_LT(after.allocations - before.allocations, 40u);
    buffer.Clear();
    host::UIQueue::Instance().Pump();
}

// Once a clear has emptied the buffer and its listeners have rebuilt, freed pages go back at once
// until the spare memory is released or events come again; a clear of nothing changes nothing.
TEST(EventBufferTest, AnEmptyingClearReturnsPagesAsFreedUntilEventsOrTheRelease) {
    auto& buffer = host::EventBuffer::Instance();
    auto& queue = host::UIQueue::Instance();
    buffer.Clear();
    queue.Pump();
    host::ReleaseSpareMemory();
    std::string seen;
    // Each step adds its name and the current state to one string, so a single comparison shows
    // the whole sequence if it fails.
    const auto look = [&](const char* step) {
        seen += std::string(step) + "=" +
                (host::AllocatorControl::ReturnsPagesAsFreedForTesting() ? "1 " : "0 ");
    };
    SDKErrors::Event e;
    e.text = u"event";
    buffer.Clear();
    queue.Pump();
    look("clear-of-nothing");
    buffer.Report(e);
    queue.Pump();
    buffer.Clear();
    // The clear alone does not switch the state on. That happens in the pump, once listeners have
    // been told and have let go of their own memory.
    look("cleared");
    queue.Pump();
    look("announced");
    buffer.Report(e);
    look("report");
    queue.Pump();
    // Emptying and pumping again switches the state back on, so the 0 after ReportAll shows that
    // the bulk path ends it too. The same is done before the release.
    buffer.Clear();
    queue.Pump();
    buffer.ReportAll(std::vector<SDKErrors::Event>{e, e});
    look("report-all");
    queue.Pump();
    buffer.Clear();
    queue.Pump();
    host::ReleaseSpareMemory();
    look("released");
    EXPECT_EQ(seen, "clear-of-nothing=0 cleared=0 announced=1 report=0 report-all=0 released=0 ");
}

TEST(EventRecordTest, LayoutIsTheHostsNinetySixBytes) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    const std::vector<std::pair<std::size_t, std::size_t>> offsets = {
        {offsetof(SDKErrors::Event, type), 0},     {offsetof(SDKErrors::Event, hostValue), 8},
        {offsetof(SDKErrors::Event, time), 16},    {offsetof(SDKErrors::Event, text), 24},
        {offsetof(SDKErrors::Event, details), 56}, {offsetof(SDKErrors::Event, hostFlag), 88}};
#pragma GCC diagnostic pop
    for (const auto& [actual, expected] : offsets) EXPECT_EQ(actual, expected);
    EXPECT_EQ(sizeof(SDKErrors::Event), 96u);
}

TEST(CallLogTest, RecordsInOrderAndFailsTheChosenCall) {
    Ping::TypeID();  // the id's first computation is a call of its own
    host::CallLog::Clear();
    host::CallLog::StartRecording();
    const auto station = StationRegistry::RegisterUniqueStation();
    // Counting starts at this point, so the broadcast fails and not the registration before it.
    // The failure is spent on that call, and the repeat goes through.
    host::CallLog::FailCall(1);
    EXPECT_THROW(StationUtils::BroadcastMessage(station, Ping()), host::HostError);
    StationUtils::BroadcastMessage(station, Ping());
    StationRegistry::DisposeStation(station);
    host::CallLog::StopRecording();
    // The failed broadcast is in the record as well, which is why the name appears twice.
    EXPECT_EQ(host::CallLog::Names(),
              (std::vector<std::string>{"RegisterUniqueStation", "BroadcastMessage",
                                        "BroadcastMessage", "DisposeStation"}));
    host::CallLog::Clear();
}

}  // namespace

namespace {

TEST(CallLogTest, ASinkReceivesEveryCallInOrderAndNothingIsKept) {
    // Computed before recording, or the id's own call could appear among those streamed.
    Ping::TypeID();
    host::CallLog::Clear();
    std::vector<std::string> streamed;
    host::CallLog::SetSink([&](const host::HostCall& call) { streamed.push_back(call.name); });
    host::CallLog::StartRecording();
    const auto station = StationRegistry::RegisterUniqueStation();
    StationUtils::BroadcastMessage(station, Ping());
    StationRegistry::DisposeStation(station);
    host::CallLog::StopRecording();
    // The sink writes to a local vector, so it is removed before that vector is destroyed.
    host::CallLog::SetSink(nullptr);
    EXPECT_EQ(streamed, (std::vector<std::string>{"RegisterUniqueStation", "BroadcastMessage",
                                                  "DisposeStation"}));
    EXPECT_TRUE(host::CallLog::Calls().empty());
}

}  // namespace
