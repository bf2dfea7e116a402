#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "host/core/Allocator.h"
#include "host/core/SpareMemory.h"
#include "host/events/EventBatch.h"
#include "host/events/EventBuffer.h"
#include "host/messaging/UIQueue.h"

namespace {

SDKErrors::Event MakeEvent(int type, UString text, UString details = UString()) {
    SDKErrors::Event e;
    e.type = type;
    e.hostValue = static_cast<std::uint64_t>(type) * 7;
    e.text = std::move(text);
    e.details = std::move(details);
    e.hostFlag = type % 2;
    return e;
}

void ExpectSameEvents(const std::vector<SDKErrors::Event>& actual,
                      const std::vector<SDKErrors::Event>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].type, expected[i].type) << i;
        EXPECT_EQ(actual[i].hostValue, expected[i].hostValue) << i;
        EXPECT_EQ(actual[i].hostFlag, expected[i].hostFlag) << i;
        EXPECT_TRUE(actual[i].text == expected[i].text) << i;
        EXPECT_TRUE(actual[i].details == expected[i].details) << i;
    }
}

// The blocks a copy of events takes: one for each text too long to sit in its string.
std::int64_t CopyBlocks(const std::vector<SDKErrors::Event>& events) {
    const std::size_t shortest = UString().capacity();
    std::int64_t blocks = 0;
    for (const auto& e : events)
        blocks += (e.text.size() > shortest) + (e.details.size() > shortest);
    return blocks;
}

class EventBatchTest : public ::testing::Test {
protected:
    // A clear keeps the records' room until the spare memory goes.
    void SetUp() override {
        host::EventBuffer::Instance().Clear();
        host::UIQueue::Instance().Pump();
        host::ReleaseSpareMemory();
        before = host::AllocatorControl::Stats();
    }
    void TearDown() override {
        host::EventBuffer::Instance().Clear();
        host::UIQueue::Instance().Pump();
        host::ReleaseSpareMemory();
        EXPECT_EQ(host::AllocatorControl::Stats().liveBlocks, before.liveBlocks);
    }
    host::AllocationStats before;
};

// A reader fills one batch over and over, moving its records on and its pool last; another
// batch is appended whole. Every text comes back in order, and the buffer takes the result as
// it is, with one announcement.
TEST_F(EventBatchTest, BatchesJoinInOrderAndTheBufferTakesThemWhole) {
    const std::vector<SDKErrors::Event> events = {
        MakeEvent(1, u"first"),
        MakeEvent(2, UString(), u"details only"),
        MakeEvent(3, UString(200000, u'x')),
        MakeEvent(4, UString(1, u'\xDC00'), u"caf\u00E9 \U0001F600"),
        MakeEvent(5, u"from the other batch"),
        MakeEvent(6, UString(5000, u'y'), UString(3, u'z')),
    };
    host::EventBatch joined;
    host::EventBatch reused;
    for (int fill = 0; fill < 2; ++fill) {
        reused.Add(events[2 * fill]);
        reused.Add(events[2 * fill + 1]);
        joined.AppendKeepingTexts(reused);
        EXPECT_TRUE(reused.Empty());
    }
    joined.Append(std::move(reused));
    host::EventBatch other;
    other.Add(events[4]);
    other.Add(events[5]);
    joined.Append(std::move(other));
    EXPECT_TRUE(other.Empty());
    ExpectSameEvents(joined.ToEvents(), events);

    auto& buffer = host::EventBuffer::Instance();
    const std::size_t announced = buffer.Announcements();
    buffer.Report(events[0]);
    buffer.ReportAll(std::move(joined));
    EXPECT_TRUE(joined.Empty());
    host::UIQueue::Instance().Pump();
    EXPECT_EQ(buffer.Announcements(), announced + 1);
    std::vector<SDKErrors::Event> expected = {events[0]};
    expected.insert(expected.end(), events.begin(), events.end());
    ExpectSameEvents(buffer.Snapshot(), expected);
}

// Texts of Latin-1 alone are kept a byte a unit, others as they are, side by side in one pool
// and in any order: an odd count of bytes before a wide text, units just below and at 0x100, a
// long text of each kind. Each comes back unit for unit, and the Latin-1 ones take half the room.
TEST_F(EventBatchTest, LatinOneTextsTakeHalfTheRoomAndComeBackWhole) {
    const std::vector<SDKErrors::Event> events = {
        MakeEvent(1, u"odd", u"\u65E5\u672C"),
        MakeEvent(2, u"caf\u00E9 \u00FF", UString(1, u'\u0100')),
        MakeEvent(3, UString(1, u'\0'), u"\U0001F600"),
        MakeEvent(4, UString(300000, u'\u00E9'), UString(300000, u'\u0101')),
        MakeEvent(5, u"x", UString(1, u'\xDC00')),
    };
    host::EventBatch batch;
    for (const auto& e : events) batch.Add(e);
    ExpectSameEvents(batch.ToEvents(), events);
    std::vector<SDKErrors::Event> copy;
    batch.CopyInto(copy);
    ExpectSameEvents(copy, events);
    for (std::size_t i = 0; i < events.size(); ++i) ExpectSameEvents({batch.At(i)}, {events[i]});

    const auto poolBytes = [](const UString& text) {
        const std::int64_t before = host::AllocatorControl::Stats().liveBytes;
        host::EventBatch one;
        one.Add(MakeEvent(1, text));
        return host::AllocatorControl::Stats().liveBytes - before;
    };
    const std::int64_t latin = poolBytes(UString(400000, u'a'));
    const std::int64_t wide = poolBytes(UString(400000, u'\u3042'));
    EXPECT_LT(latin, wide * 6 / 10);
}

// A narrow text widens back whole at every length around the copy's steps of 8 and 16 units
// and well past them, each unit in its place (no two alike in a row, units of 0x80 and above
// among them) and nothing written past its end.
TEST_F(EventBatchTest, NarrowTextsOfEveryLengthWidenBackUnitForUnit) {
    std::vector<SDKErrors::Event> events;
    for (const std::size_t length : {0,  1,  7,  8,  9,  15, 16, 17,  23,  24,  31,  32,
                                     33, 47, 48, 49, 63, 64, 65, 100, 127, 128, 129, 1000}) {
        UString text;
        for (std::size_t i = 0; i < length; ++i)
            text.push_back(static_cast<char16_t>(i % 2 ? 0x80 + (i * 7) % 0x80 : 0x21 + i % 0x5E));
        events.push_back(MakeEvent(1, text, text.substr(0, length / 2)));
    }
    host::EventBatch batch;
    for (const auto& e : events) batch.Add(e);
    for (const bool plain : {true, false}) {
        host::TextPool::WidenInPlainStepsForTesting(plain);
        std::vector<SDKErrors::Event> copy;
        batch.CopyInto(copy);
        ExpectSameEvents(copy, events);
        for (std::size_t i = 0; i < copy.size(); ++i) {
            EXPECT_EQ(copy[i].text.c_str()[copy[i].text.size()], u'\0') << i;
            EXPECT_EQ(copy[i].details.c_str()[copy[i].details.size()], u'\0') << i;
        }
    }
}

// A join that cannot get room for the records leaves both batches as they were.
TEST_F(EventBatchTest, AFailedJoinChangesNeither) {
    host::EventBatch into;
    into.Add(MakeEvent(1, u"kept"));
    host::EventBatch from;
    for (int i = 0; i < 100; ++i) from.Add(MakeEvent(2, u"moved " + UString(i, u'.')));
    const auto intoBefore = into.ToEvents();
    const auto fromBefore = from.ToEvents();
    for (const bool keepingTexts : {false, true}) {
        host::AllocatorControl::FailAllocation(1, true);
        if (keepingTexts) {
            EXPECT_THROW(into.AppendKeepingTexts(from), std::bad_alloc);
        } else {
            EXPECT_THROW(into.Append(std::move(from)), std::bad_alloc);
        }
        host::AllocatorControl::ClearFailure();
        ExpectSameEvents(into.ToEvents(), intoBefore);
        ExpectSameEvents(from.ToEvents(), fromBefore);
    }
}

// A holder of spare room that counts how often the host asks for it.
class CountingHolder : public host::SpareMemoryHolder {
public:
    int asked = 0;
    void ReleaseSpareMemory() noexcept override { ++asked; }
};

// A clear that drops events gives their room back once the listeners have rebuilt from the
// emptied buffer: a while after its announcement, from the UI thread's loop. A copy of the
// emptied buffer keeps no storage from the larger copy before it.
TEST_F(EventBatchTest, AClearThatDropsEventsGivesTheirRoomBack) {
    using Clock = host::SpareMemoryClock;
    const auto later = [] { return Clock::now() + host::kSpareMemoryWait; };
    // The release that an earlier clear asked for is done with first.
    host::ReleaseSpareMemoryIfDue(later());
    CountingHolder holder;
    host::EventBuffer& buffer = host::EventBuffer::Instance();
    host::UIQueue& queue = host::UIQueue::Instance();
    buffer.ReportAll(std::vector<SDKErrors::Event>(1000, MakeEvent(1, u"a text past the short")));
    queue.Pump();
    std::vector<SDKErrors::Event> copy;
    SDKErrors::GetEventBuffer(copy);
    EXPECT_EQ(copy.size(), 1000u);
    const SDKErrors::Event* const storage = copy.data();
    copy.clear();

    // Until the release, the next copy takes back the storage the emptied copy left.
    buffer.Clear();
    queue.Pump();
    SDKErrors::GetEventBuffer(copy);
    EXPECT_EQ(copy.capacity(), 0u);
    buffer.ReportAll(std::vector<SDKErrors::Event>(1000, MakeEvent(1, u"a text past the short")));
    queue.Pump();
    SDKErrors::GetEventBuffer(copy);
    EXPECT_EQ(copy.data(), storage);
    copy.clear();
    EXPECT_EQ(host::ReleaseSpareMemoryIfDue(later()), Clock::duration::max());
    EXPECT_EQ(holder.asked, 1);
    holder.asked = 0;

    buffer.Clear();
    EXPECT_EQ(host::ReleaseSpareMemoryIfDue(later()), Clock::duration::max());
    queue.Pump();
    EXPECT_GT(host::ReleaseSpareMemoryIfDue(), Clock::duration::zero());
    EXPECT_EQ(holder.asked, 0);
    EXPECT_EQ(host::ReleaseSpareMemoryIfDue(later()), Clock::duration::max());
    EXPECT_EQ(holder.asked, 1);
    EXPECT_EQ(host::ReleaseSpareMemoryIfDue(later()), Clock::duration::max());
    EXPECT_EQ(holder.asked, 1);
    SDKErrors::GetEventBuffer(copy);
    EXPECT_EQ(copy.capacity(), 0u);

    // Nothing dropped, or events reported before the announcement: the room stays.
    buffer.Clear();
    queue.Pump();
    EXPECT_EQ(host::ReleaseSpareMemoryIfDue(later()), Clock::duration::max());
    EXPECT_EQ(holder.asked, 1);
    buffer.Report(MakeEvent(2, u"x"));
    buffer.Clear();
    buffer.Report(MakeEvent(3, u"y"));
    queue.Pump();
    EXPECT_EQ(host::ReleaseSpareMemoryIfDue(later()), Clock::duration::max());
    EXPECT_EQ(holder.asked, 1);
}

// A copy of a buffer large enough to be filled on several threads holds every record, each
// part's own, in order; a failure in any part leaves the copy empty and every block given back.
TEST_F(EventBatchTest, ALargeCopyIsWholeAndAFailedOneLeavesNothing) {
    std::vector<SDKErrors::Event> events;
    for (int i = 0; i < 70001; ++i) {
        // Texts short enough to sit in the string itself, and longer ones; details now and then.
        const std::string text = i % 4 == 0
                                     ? std::to_string(i % 1000)
                                     : "event " + std::to_string(i) + std::string(i % 90, '.');
        events.push_back(MakeEvent(1 + i % 3, host::FromUTF8(text),
                                   i % 3 ? UString() : host::FromUTF8("details " + text)));
        events.back().hostValue = static_cast<std::uint64_t>(i);
    }
    host::EventBuffer& buffer = host::EventBuffer::Instance();
    buffer.ReportAll(events);
    std::vector<SDKErrors::Event> copy(3, MakeEvent(2, u"left from before the copy"));
    SDKErrors::GetEventBuffer(copy);
    ExpectSameEvents(copy, events);
    const auto filled = host::AllocatorControl::Stats();

    for (const std::uint64_t nth : {1u, 5000u, 60000u}) {
        host::AllocatorControl::FailAllocation(nth);
        EXPECT_THROW(SDKErrors::GetEventBuffer(copy), std::bad_alloc) << nth;
        host::AllocatorControl::ClearFailure();
        EXPECT_TRUE(copy.empty()) << nth;
        EXPECT_EQ(host::AllocatorControl::Stats().liveBlocks,
                  filled.liveBlocks - CopyBlocks(events))
            << nth;
    }
    SDKErrors::GetEventBuffer(copy);
    ExpectSameEvents(copy, events);
    EXPECT_EQ(host::AllocatorControl::Stats().liveBlocks, filled.liveBlocks);
}

// Reports that come a few at a time to a large buffer (plug-ins after a file was read) grow its
// records geometrically: a run of small calls takes a handful of blocks, not one (and a copy of
// every record) a call. Their events are kept in order.
TEST_F(EventBatchTest, ManySmallReportsGrowTheBufferGeometrically) {
    host::EventBuffer& buffer = host::EventBuffer::Instance();
    buffer.ReportAll(std::vector<SDKErrors::Event>(5000, MakeEvent(1, u"opening")));
    constexpr int kCalls = 3000;
    std::vector<std::vector<SDKErrors::Event>> calls;
    for (int i = 0; i < kCalls; ++i) calls.push_back({MakeEvent(2 + i % 3, u"x")});
    const std::uint64_t attempts = host::AllocatorControl::Stats().allocations;
    for (auto& call : calls) buffer.ReportAll(std::move(call));
    // Two doublings of the records and the pool's chunks for 3000 one-unit texts.
    EXPECT_LT(host::AllocatorControl::Stats().allocations - attempts, 20u);
    const std::vector<SDKErrors::Event> all = buffer.Snapshot();
    ASSERT_EQ(all.size(), 5000u + kCalls);
    EXPECT_TRUE(all[4999].text == u"opening");
    for (int i = 0; i < kCalls; ++i) EXPECT_EQ(all[5000 + i].type, 2 + i % 3) << i;
}

}  // namespace
