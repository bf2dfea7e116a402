#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "host/core/Host.h"
#include "host/events/EventBuffer.h"
#include "host/messaging/Stations.h"
#include "host/messaging/UIQueue.h"
#include "host/registry/Registry.h"
#include "host/ui/WindowRegistry.h"
#include "tests/HostTestSupport.h"

namespace {

using testsupport::MakeEvent;

// Each test runs in a host of its own; a host made inside it is current until it goes, and
// what it held goes with it.
TEST(HostTest, AHostMadeLaterIsCurrentAndKeepsItsOwnState) {
    host::Host& outer = host::Host::Current();
    host::EventBuffer::Instance().Report(MakeEvent(1, u"outer"));
    {
        host::Host inner;
        EXPECT_EQ(&host::Host::Current(), &inner);
        EXPECT_EQ(host::EventBuffer::Instance().Size(), 0u);
        EXPECT_EQ(host::UIQueue::Instance().Pending(), 0u);
        host::EventBuffer::Instance().Report(MakeEvent(2, u"inner"));
        host::EventBuffer::Instance().Clear();
        EXPECT_EQ(inner.BufferClears(), 1u);
    }
    EXPECT_EQ(&host::Host::Current(), &outer);
    ASSERT_EQ(host::EventBuffer::Instance().Size(), 1u);
    EXPECT_EQ(host::EventBuffer::Instance().Snapshot()[0].text, u"outer");
    EXPECT_EQ(outer.BufferClears(), 0u);
    // The outer host's announcement waits in its own queue.
    EXPECT_EQ(host::UIQueue::Instance().Pending(), 1u);
}

TEST(HostTest, AHostThatGoesDropsItsQueuedTasksUnrun) {
    bool ran = false;
    {
        host::Host inner;
        host::UIQueue::Instance().Post([&ran] { ran = true; });
        host::EventBuffer::Instance().Report(MakeEvent(1, u"announced, never delivered"));
        EXPECT_EQ(host::UIQueue::Instance().Pending(), 2u);
    }
    EXPECT_FALSE(ran);
    EXPECT_EQ(host::UIQueue::Instance().Pending(), 0u);
}

TEST(HostTest, StationsAndRegistriesBelongToTheirHost) {
    AddWindowClass(kEventsWindowTypeID, u"outer handler", kWindowClassType_Panel);
    const ImmutableString outerStation = host::Stations::Instance().MakeUnique();
    {
        host::Host inner;
        EXPECT_TRUE(host::WindowClasses().empty());
        EXPECT_FALSE(host::Stations::Instance().StationExists(outerStation.ToString()));
        EXPECT_EQ(host::Registry::Instance().Count(), 0u);
        AddWindowClass(kEventsWindowTypeID, u"inner handler", kWindowClassType_Panel);
        host::Registry::Instance().AddHandlerFactory(u"inner", nullptr);
    }
    ASSERT_EQ(host::WindowClasses().size(), 1u);
    EXPECT_EQ(host::WindowClasses()[0].handlerID, u"outer handler");
    EXPECT_TRUE(host::Stations::Instance().StationExists(outerStation.ToString()));
    EXPECT_EQ(host::Registry::Instance().Count(), 0u);
}

// Plug-ins report from their own threads, into the host current when they started.
TEST(HostTest, ReportersOnOtherThreadsReachTheCurrentHost) {
    constexpr int kThreads = 4;
    constexpr int kEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < kEach; ++i)
                host::EventBuffer::Instance().Report(MakeEvent(3, u"x"));
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(host::EventBuffer::Instance().Size(), std::size_t{kThreads * kEach});
    EXPECT_EQ(host::UIQueue::Instance().Pending(), 1u);
}

}  // namespace
