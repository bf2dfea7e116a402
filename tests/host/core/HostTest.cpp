/*
 * Checks that state reached through static accessors belongs to the current host: a host made in a
 * scope takes over the event buffer, queue, stations, registry and settings, and the end of the
 * scope brings the outer host back. Several tests set something in the outer host, look for its
 * absence in an inner one, and then look at the outer one again. The last two cover what a report
 * does to the call log and reports from several threads.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "host/core/Environment.h"
#include "host/core/Host.h"
#include "host/core/Localizer.h"
#include "host/draw/TextShaper.h"
#include "host/events/EventBuffer.h"
#include "host/messaging/Stations.h"
#include "host/messaging/UIQueue.h"
#include "host/registry/Registry.h"
#include "host/toolkit/UI_NodeBase.h"
#include "host/ui/MessageBox.h"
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
        // The clear is counted by the host it happens in: 1 here, still 0 for the outer host
        // below.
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
        // The posted task and the announcement that Report queued.
        EXPECT_EQ(host::UIQueue::Instance().Pending(), 2u);
    }
    EXPECT_FALSE(ran);
    // This reads the outer host's queue: the two inner entries were not handed over to it.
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
        // Added to the inner host so that the outer registry's count of 0 below shows nothing
        // leaked out.
        host::Registry::Instance().AddHandlerFactory(u"inner", nullptr);
    }
    ASSERT_EQ(host::WindowClasses().size(), 1u);
    EXPECT_EQ(host::WindowClasses()[0].handlerID, u"outer handler");
    EXPECT_TRUE(host::Stations::Instance().StationExists(outerStation.ToString()));
    EXPECT_EQ(host::Registry::Instance().Count(), 0u);
}

TEST(HostTest, EnvironmentBoxesCataloguesAndTheCallLogBelongToTheirHost) {
    host::SetApplicationType(13);
    host::LoadCatalogueText("Word=outer");
    MessageBoxW(u"outer box", u"Events", kMessageBox_OK, 1);
    const host::FontChoice font{"DejaVu Sans", 12.0f, false};
    const auto outerShaper = host::TextShaper::For(font);
    // Held past the inner host's end, so the comparison below is between two live shapers and not
    // with a freed address that may have been used again.
    std::shared_ptr<const host::TextShaper> innerShaper;
    // Switched on before the inner host is made, so the inner queries would show up in the names
    // checked at the end if the two hosts shared a log.
    host::CallLog::StartRecording();
    {
        host::Host inner;
        EXPECT_FALSE(host::CallLog::IsRecording());
        EXPECT_EQ(GetApplicationType(), 0);
        EXPECT_EQ(GetPrimaryLanguageID(), kLanguage_English);
        EXPECT_EQ(GetViewScaleFactor(nullptr), 1.0f);
        // The text before the equals sign is the key, the text after it the fallback: Word gives
        // "default" here, where no catalogue is loaded, and "outer" once the outer host is current
        // again.
        EXPECT_EQ(Localizer::Get().GetString("Word=default"), u"default");
        EXPECT_TRUE(host::MessageBoxes().empty());
        host::SetViewScaleFactor(2.0f);
        innerShaper = host::TextShaper::For(font);
        host::CallLog::FailCall(1, true);
    }
    EXPECT_EQ(GetApplicationType(), 13);
    EXPECT_EQ(GetViewScaleFactor(nullptr), 1.0f);
    EXPECT_EQ(Localizer::Get().GetString("Word=default"), u"outer");
    ASSERT_EQ(host::MessageBoxes().size(), 1u);
    // Each host measures with shapers of its own.
    EXPECT_NE(innerShaper, outerShaper);
    EXPECT_EQ(host::TextShaper::For(font), outerShaper);
    // The inner host's planned failure went with it; the outer one records.
    EXPECT_NO_THROW(GetPrimaryLanguageID());
    host::CallLog::StopRecording();
    // The names follow the order of the four queries made after the scope; looking up a shaper or
    // reading the message boxes adds none.
    EXPECT_EQ(host::CallLog::Names(),
              (std::vector<std::string>{"GetApplicationType", "GetViewScaleFactor", "Localize",
                                        "GetPrimaryLanguageID"}));
}

// The host's own work is no module's call: announcing a change records nothing.
TEST(HostTest, TheHostsOwnAnnouncementRecordsNothing) {
    const auto calls = testsupport::Recorded([] {
        host::EventBuffer::Instance().Report(MakeEvent(1, u"x"));
        // Pumping inside the recorded span covers the delivery of the announcement as well as the
        // report.
        EXPECT_EQ(host::UIQueue::Instance().Pump(), 1u);
    });
    EXPECT_TRUE(calls.empty());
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
    // The 4 × 200 = 800 reports leave one announcement, as a report adds no second one while one
    // is waiting.
    EXPECT_EQ(host::UIQueue::Instance().Pending(), 1u);
}

}  // namespace
