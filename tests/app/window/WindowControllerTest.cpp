// The window's rules without a display: the controller over the loaded module's panel, with a
// native window that only records what it is asked to do.
#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/output/StateDumper.h"
#include "app/session/HostSession.h"
#include "app/session/LiveFeed.h"
#include "app/window/WindowController.h"
#include "host/events/EventBuffer.h"
#include "host/events/SDKErrors.h"
#include "host/messaging/UIQueue.h"
#include "host/registry/ModuleLibrary.h"
#include "host/ui/MessageBox.h"

namespace {

using app::window::KeyAction;
using app::window::Panel;
using Json = nlohmann::ordered_json;

// Box and close requests go into calls in the order they come, so a test can check their sequence;
// repaints, wakes, titles and timers are kept apart and do not disturb it.
class RecordingWindow : public app::window::NativeWindow {
public:
    void Redraw() override { ++redraws; }
    void SetTitle(const std::string& title) override { titles.push_back(title); }
    // Only the last request is kept: an empty due means that no tick was asked for, or that the
    // last one was called off.
    void ScheduleTick(std::optional<std::chrono::milliseconds> wait) override { due = wait; }
    void WatchDescriptor(std::optional<int> descriptor) override { watched = descriptor; }
    void Wake() override { ++wakes; }
    int RunBox(const host::MessageBoxRecord& box) override {
        calls.push_back("box " + host::ToUTF8(box.caption));
        // onBox runs before RunBox returns, so a test can work the controller while the box is
        // still open. Its result is the box's answer; without it the box is answered at once with
        // 1.
        return onBox ? onBox() : 1;
    }
    void CloseBox() override { calls.push_back("close box"); }
    void Close() override { calls.push_back("close"); }

    int redraws = 0;
    int wakes = 0;
    std::vector<std::string> titles;
    std::vector<std::string> calls;
    std::optional<std::chrono::milliseconds> due;
    std::optional<int> watched;
    std::function<int()> onBox;
};

// Events of types 1, 2, 3, ...; the even ones have details.
std::vector<SDKErrors::Event> Events(int count) {
    std::vector<SDKErrors::Event> events;
    for (int i = 0; i < count; ++i) {
        SDKErrors::Event event;
        // Events(5) gives types 1, 2, 3, 1, 2, a second apart, with details on events 0, 2 and 4.
        event.type = 1 + i % 3;
        event.time = boost::posix_time::time_from_string("2024-12-31 10:00:00") +
                     boost::posix_time::seconds(i);
        event.text = host::FromUTF8("event " + std::to_string(i));
        if (i % 2 == 0) event.details = host::FromUTF8("details of " + std::to_string(i));
        events.push_back(std::move(event));
    }
    return events;
}

// Each test gets a 640x240 panel holding five events, a live feed and a controller opened on the
// recording window. The optionals let SetUp build these in order and TearDown take them down in
// reverse.
class WindowControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        session.emplace(host::ModuleLibrary::DefaultPath(), 640, 240);
        host::EventBuffer::Instance().ReportAll(Events(5));
        session->OpenPanel();
        live.emplace(*session, std::nullopt, std::nullopt, errors);
        controller.emplace(*session, *live, 0, false);
        controller->Open(window);
    }
    void TearDown() override {
        // The controller was built on the feed and the session, and the feed on the session, so
        // each goes before what it uses. The recorded boxes are shared by the process and would
        // otherwise show up in the next test.
        controller.reset();
        live.reset();
        session.reset();
        host::ClearMessageBoxes();
    }

    Json Dump() const { return app::StateDumper::Dump(*session); }
    // The middle of a row, from its rect of left, top, right and bottom: [0, 20, 640, 38] gives
    // (320, 29). The dump is taken afresh on each call, so the point follows a new layout; an
    // index without a row throws.
    PointT<float> Row(std::size_t index) const {
        const Json rect = Dump()["list"]["rows"].at(index)["rect"];
        return {(rect[0].get<float>() + rect[2].get<float>()) / 2,
                (rect[1].get<float>() + rect[3].get<float>()) / 2};
    }
    // The selected rows' indices with blanks between, such as "1 3"; empty when nothing is
    // selected.
    std::string Selected() const {
        std::string text;
        std::size_t index = 0;
        const Json rows = Dump()["list"]["rows"];
        for (const Json& row : rows) {
            if (row["selected"].get<bool>())
                text += (text.empty() ? "" : " ") + std::to_string(index);
            ++index;
        }
        return text;
    }
    std::pair<int, int> FrameSize() const {
        const Rect client = session->Frame().GetClientRect();
        return {client.Width(), client.Height()};
    }
    bool HeldByInput() { return live->Pacer().HeldByInput(); }
    void Click(PointT<float> at, int clickCount = 1) {
        controller->Press(at, {}, clickCount);
        controller->Release(at);
    }

    // The stream and the window are declared before the feed and the controller that are handed
    // them, so they are destroyed after them.
    std::ostringstream errors;
    RecordingWindow window;
    std::optional<app::HostSession> session;
    std::optional<app::LiveFeed> live;
    std::optional<app::window::WindowController> controller;
};

TEST_F(WindowControllerTest, OpeningTitlesTheWindowAndPostsWakeItUntilItCloses) {
    EXPECT_EQ(window.titles, std::vector<std::string>{"Events \u2014 5 events"});
    EXPECT_FALSE(window.due);  // nothing is due until something comes
    host::UIQueue::Instance().Post([] {});
    EXPECT_EQ(window.wakes, 1);
    controller->Woken();
    // Held reports post nothing more; the title counts them again within a quarter second.
    ASSERT_TRUE(window.due);
    EXPECT_LE(*window.due, std::chrono::milliseconds{250});
    controller->Tick();
    // Still the one title set by Open: a tick that finds the same count sets none.
    EXPECT_EQ(window.titles.size(), 1u);  // the count did not change

    controller->Detach();
    host::UIQueue::Instance().Post([] {});
    EXPECT_EQ(window.wakes, 1);
    // Without a window the host answers its boxes itself.
    EXPECT_EQ(MessageBoxW(u"text", u"caption", kMessageBox_OK, 7), 7);
    // The 7 above is the call's own last argument handed back; RunBox, which would have answered
    // 1, was not reached.
    EXPECT_TRUE(window.calls.empty());
    // The queue is one for the whole process, and the post made after Detach is dropped here so
    // that it does not reach a later test.
    host::UIQueue::Instance().Discard();
}

TEST_F(WindowControllerTest, AClickPaintsOnceAndMotionThatChangesNothingPaintsNothing) {
    controller->Motion(Row(2), false);
    EXPECT_EQ(window.redraws, 0);
    EXPECT_FALSE(HeldByInput());  // the pointer passing over is not the user's work

    Click(Row(1));
    EXPECT_EQ(Selected(), "1");
    // Press and release are two calls but cost one repaint.
    EXPECT_EQ(window.redraws, 1);
    EXPECT_TRUE(HeldByInput());

    controller->Key(Panel(app::PanelKey::Down), {});
    EXPECT_EQ(Selected(), "2");
    EXPECT_EQ(window.redraws, 2);
    controller->Wheel(0, 1, {});
    EXPECT_EQ(window.redraws, 3);
}

TEST_F(WindowControllerTest, AResizeIsInputAndLaysThePanelOutAgain) {
    EXPECT_FALSE(HeldByInput());
    controller->Resize(500, 200);
    EXPECT_EQ(FrameSize(), std::make_pair(500, 200));
    EXPECT_EQ(window.redraws, 1);
    EXPECT_TRUE(HeldByInput());
}

// While a box is open the host holds its queue and the panel takes nothing: a new size waits
// for the box to close, and closing it counts as input.
TEST_F(WindowControllerTest, ABoxHoldsTheQueueDefersTheSizeAndClosingItIsInput) {
    // This runs inside the MessageBoxW call below, between the box's opening and its closing.
    window.onBox = [&] {
        EXPECT_TRUE(live->Pacer().Held());
        controller->Resize(300, 150);
        EXPECT_EQ(FrameSize(), std::make_pair(640, 240));
        controller->Press(Row(3), {}, 1);
        controller->Release(Row(3));
        EXPECT_EQ(window.redraws, 0);
        return 2;
    };
    // The baseline: without it, the hold checked at the end could have come from something before
    // the box.
    ASSERT_FALSE(HeldByInput());
    EXPECT_EQ(MessageBoxW(u"text", u"caption", kMessageBox_OK, 0), 2);
    EXPECT_EQ(window.calls, std::vector<std::string>{"box caption"});
    EXPECT_FALSE(live->Pacer().Held());
    EXPECT_EQ(FrameSize(), std::make_pair(300, 150));
    // The click made under the box was dropped, not put off: the size is applied afterwards, the
    // click is not.
    EXPECT_EQ(Selected(), "");
    EXPECT_TRUE(HeldByInput());

    // A double click on a row with details opens its box over the window.
    window.onBox = nullptr;
    // A double click arrives as two presses, counted 1 and then 2; only the second opens the box.
    // Row 0 serves because even events have details.
    Click(Row(0));
    Click(Row(0), 2);
    EXPECT_EQ(window.calls.back(), "box Event Details");
}

TEST_F(WindowControllerTest, QuittingClosesAnOpenBoxFirstThenTheWindow) {
    // With no box open the answer is yes, and the controller neither marks itself as quitting nor
    // calls Close.
    EXPECT_TRUE(controller->CloseRequested());
    EXPECT_FALSE(controller->Quitting());

    window.onBox = [&] {
        // With a box open the answer is no: the box is asked to close first, and the window's own
        // Close follows once RunBox has returned, which gives the order checked below.
        EXPECT_FALSE(controller->CloseRequested());
        EXPECT_EQ(window.calls.back(), "close box");
        return 1;
    };
    MessageBoxW(u"text", u"caption", kMessageBox_OK, 0);
    EXPECT_TRUE(controller->Quitting());
    EXPECT_EQ(window.calls, (std::vector<std::string>{"box caption", "close box", "close"}));
    // Nothing is painted on the way out, even though a box has just closed.
    EXPECT_EQ(window.redraws, 0);
}

TEST_F(WindowControllerTest, CtrlQQuitsAndTheWindowCloses) {
    controller->Key({KeyAction::Kind::Quit}, app::window::kControl);
    EXPECT_TRUE(controller->Quitting());
    EXPECT_EQ(window.calls, std::vector<std::string>{"close"});
}

}  // namespace
