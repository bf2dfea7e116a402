#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "EventsTextViewTestHelper.h"
#include "host/core/CallLog.h"
#include "host/core/Environment.h"
#include "host/events/EventBuffer.h"
#include "host/messaging/Stations.h"
#include "host/messaging/UIQueue.h"
#include "host/toolkit/TreeProbe.h"
#include "host/toolkit/UI_MultiColumnTree.h"
#include "host/ui/Application.h"
#include "host/ui/MessageBox.h"
#include "host/ui/TabView.h"
#include "host/ui/WorkspaceFrame.h"
#include "list/EventsTextView.h"
#include "list/MessageIDs.h"
#include "tests/support/CellContents.h"

namespace listtest {

using host::TreeProbe;
using Nelvara::EventsTextView;
using Nelvara::EventsTextViewTestHelper;

inline constexpr int kFrameWidth = 400;
inline constexpr int kRowHeight = 18;
inline constexpr int kHeaderHeight = 20;

// The frame height that shows the header and exactly `rows` rows.
constexpr int HeightFor(int rows) {
    return kHeaderHeight + rows * kRowHeight;
}

inline const Flags<unsigned char> kPlain{};
inline const Flags<unsigned char> kControl{kModifierControl};

inline const boost::posix_time::ptime kSomeTime(boost::gregorian::date(2024, 12, 31),
                                                boost::posix_time::time_duration(23, 59, 7));

inline SDKErrors::Event MakeEvent(int type, const char16_t* text, const char16_t* details = u"",
                                  boost::posix_time::ptime time = kSomeTime) {
    SDKErrors::Event e;
    e.type = type;
    e.time = time;
    e.text = text;
    e.details = details;
    return e;
}

// The tree as the host holds it: a child of the list's node.
inline UI_MultiColumnTree& TreeOf(const EventsTextView& list) {
    if (auto node = list.GetNode()) {
        for (const auto& child : node->GetChildren()) {
            if (auto* tree = dynamic_cast<UI_MultiColumnTree*>(child.get())) return *tree;
        }
    }
    throw std::logic_error("the list's node holds no tree");
}

// A panel that holds nothing but the list, made and taken down the way the Events panel does it.
class ListPanel : public TabView {
public:
    ListPanel() : TabView(Application::Instance().GetCommander()), list(this) {}

    EventsTextView list;

protected:
    void CreateSelf(const Rect& bounds) override {
        list.Create(this, bounds);
        list.Show(true);
    }
    void DestroySelf() override { list.Destroy(); }
};

// Listens on the list's own station as the panel does, noting on each receipt whether the list
// then reports a selected event.
class SelectionReceiver : public Listener {
public:
    explicit SelectionReceiver(const EventsTextView& list)
        : list(list), station(list.GetStationID()) {
        host::Stations::Instance().Add(station, this);
    }
    ~SelectionReceiver() override { host::Stations::Instance().Remove(station, this); }

    void ReceiveMessage(const Message& message) override {
        if (message.GetID() != Nelvara::SelectionChangedID()) {
            receipts.push_back("other");
        } else {
            receipts.push_back(list.HasSelectedEvent() ? "selected" : "none");
        }
    }

    // The receipts since the last call, space-separated.
    std::string Take() {
        std::string text;
        for (const auto& r : receipts) text += (text.empty() ? "" : " ") + r;
        receipts.clear();
        return text;
    }

private:
    const EventsTextView& list;
    ImmutableString station;
    std::vector<std::string> receipts;
};

// The substitute host with one frame holding a list; the host's global state is reset around
// each test, and the module's host calls are recorded.
class EventsTextViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetHost();
        host::CallLog::StartRecording();
    }
    void TearDown() override {
        panel.reset();
        host::CallLog::StopRecording();
        ResetHost();
    }

    static void ResetHost() {
        host::EventBuffer::Instance().Clear();
        host::UIQueue::Instance().Pump();
        host::ClearMessageBoxes();
        host::SetUITextSize(host::kDefaultUITextSize);
        host::CallLog::Clear();
    }

    void OpenList(int height = HeightFor(3)) {
        frame = std::make_unique<WorkspaceFrame>(kFrameWidth, height);
        panel = std::make_unique<ListPanel>();
        panel->Create(u"events", u"Events", frame.get(), true);
    }

    // Replaces the host's buffer and delivers the one announcement.
    static void SetEvents(std::vector<SDKErrors::Event> events) {
        host::EventBuffer::Instance().Clear();
        host::EventBuffer::Instance().ReportAll(std::move(events));
        host::UIQueue::Instance().Pump();
    }

    void Paint() { frame->LayoutAndPaint(); }

    EventsTextView& List() { return panel->list; }
    EventsTextViewTestHelper Helper() { return EventsTextViewTestHelper(panel->list); }

    UI_MultiColumnTree& Tree() { return TreeOf(List()); }

    // What the rows in view show, "row:type|time|event" each, several children of one cell
    // joined by "+", an icon as "icon".
    std::string Shown() {
        UI_MultiColumnTree& tree = Tree();
        std::string text;
        const auto [first, last] = TreeProbe::VisibleRange(tree);
        for (std::size_t i = first; i < last; ++i) {
            if (!text.empty()) text += ' ';
            text += std::to_string(i) + ':';
            const auto row = TreeProbe::RowAt(tree, i);
            for (int column = 0; column < 3; ++column) {
                if (column) text += '|';
                bool firstChild = true;
                for (const auto& d : cell_contents::Of(*row, column)) {
                    if (!firstChild) text += '+';
                    text += d.kind == host::ShownItem::Kind::Text ? d.text : std::string("icon");
                    firstChild = false;
                }
            }
        }
        return text;
    }

    static std::size_t Calls(const char* name) {
        const auto names = host::CallLog::Names();
        return static_cast<std::size_t>(std::count(names.begin(), names.end(), name));
    }

    std::unique_ptr<WorkspaceFrame> frame;
    std::unique_ptr<ListPanel> panel;
};

}  // namespace listtest
