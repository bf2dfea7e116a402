// The outputs read what the host's latest paint recorded and leave the session as it was: the
// table reads rows out of view without scrolling the list, and the box is composed over a copy
// of the frame's paint.
#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/output/PanelRenderer.h"
#include "app/output/TablePrinter.h"
#include "app/session/HostSession.h"
#include "host/draw/Inkvane.h"
#include "host/events/EventBuffer.h"
#include "host/events/SDKErrors.h"
#include "host/registry/ModuleLibrary.h"
#include "host/toolkit/TreeProbe.h"
#include "host/ui/MessageBox.h"
#include "tests/support/CellContents.h"

namespace {

class OutputsReadOnlyTest : public ::testing::Test {
protected:
    void SetUp() override {
        session.emplace(host::ModuleLibrary::DefaultPath(), 400, 120);
        std::vector<SDKErrors::Event> events;
        for (int i = 0; i < 30; ++i) {
            SDKErrors::Event event;
            event.type = 1 + i % 3;
            event.time = boost::posix_time::time_from_string("2024-12-31 10:00:00");
            event.text = host::FromUTF8("event " + std::to_string(i));
            events.push_back(std::move(event));
        }
        host::EventBuffer::Instance().ReportAll(std::move(events));
        session->OpenPanel();
    }
    void TearDown() override {
        session.reset();
        host::ClearMessageBoxes();
    }

    std::optional<app::HostSession> session;
};

TEST_F(OutputsReadOnlyTest, TheTableReadsEveryRowWithoutScrollingTheList) {
    const UI_MultiColumnTree& tree = *session->Tree();
    const auto inView = host::TreeProbe::VisibleRange(tree);
    ASSERT_LT(inView.second, 30u) << "the rows must not all fit";
    std::string printed;
    EXPECT_EQ(
        app::TablePrinter::PrintRows(*session, 0, [&](std::string_view part) { printed += part; }),
        30u);
    EXPECT_EQ(host::TreeProbe::VisibleRange(tree), inView);
    EXPECT_EQ(host::TreeProbe::TopRow(tree), 0u);
    // Each row with its severity word, read by its icon's decal, and its text.
    const char* const words[] = {"information", "warning", "error"};
    std::size_t from = 0;
    for (int i = 0; i < 30; ++i) {
        const std::size_t end = printed.find('\n', from);
        ASSERT_NE(end, std::string::npos) << i;
        const std::string line = printed.substr(from, end - from);
        EXPECT_EQ(line.rfind(std::string("   ") + words[i % 3], 0), 0u) << line;
        EXPECT_NE(line.find("event " + std::to_string(i)), std::string::npos) << line;
        from = end + 1;
    }
    // Rows printed aside leave the list's cells as the paint left them.
    EXPECT_TRUE(cell_contents::Of(*host::TreeProbe::RowAt(tree, 29), 2).empty());
}

TEST_F(OutputsReadOnlyTest, TheBoxIsComposedOverACopyOfThePaint) {
    MessageBoxW(u"text", u"caption", kMessageBox_OK, 1);
    const std::size_t ops = session->LastPaint().Ops().size();
    const host::Image first = app::PanelRenderer::Render(*session, true);
    EXPECT_EQ(session->LastPaint().Ops().size(), ops);
    // A second image is the same, the panel dimmed once.
    const host::Image second = app::PanelRenderer::Render(*session, true);
    EXPECT_EQ(first.pixels, second.pixels);
    EXPECT_NE(app::PanelRenderer::Render(*session, false).pixels, first.pixels);
}

}  // namespace
