/*
 * Runs one test through the loaded module from end to end: factory, handler, panel, event buffer,
 * message queue, layout and the rows that the list finally shows. Each stage depends on the one
 * before it: the panel must exist before the events are reported, and the queue must be pumped
 * before the list is read.
 */
#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <memory>

#include "host/core/Project.h"
#include "host/events/EventBuffer.h"
#include "host/messaging/UIQueue.h"
#include "host/registry/ModuleLibrary.h"
#include "host/registry/Registry.h"
#include "host/toolkit/TreeProbe.h"
#include "host/toolkit/UI_MultiColumnTree.h"
#include "host/ui/Handler.h"
#include "host/ui/TabView.h"
#include "host/ui/WorkspaceFrame.h"
#include "tests/HostTestSupport.h"
#include "tests/support/CellContents.h"

namespace {

using testsupport::MakeEvent;

// The whole chain as the host runs it: the library's registered handler factory, the panel in a
// frame, events reported by a plug-in, the announcement pumped, a layout and a paint.
TEST(PanelChainTest, ReportedEventsReachTheListThroughTheLoadedModule) {
    host::ModuleLibrary library(host::ModuleLibrary::DefaultPath());
    auto factory = host::Registry::Instance().FindHandlerFactory(kEventsHandlerID);
    ASSERT_NE(factory, nullptr);

    host::Project* project = host::Project::Create("chain");
    std::unique_ptr<Handler> handler(factory(kEventsHandlerID, InterfaceRef<IProject>(project)));
    ASSERT_NE(handler, nullptr);
    {
        // The inner scope makes the frame outlive the handler, which is reset at its end and takes
        // the panel out of the frame first.
        WorkspaceFrame frame(640, 240);
        // The panel is requested through the TabViewCreator base, not through Handler.
        TabViewCreator* creator = handler.get();
        TabView* panel = creator->CreateTabView(&frame);
        ASSERT_NE(panel, nullptr);

        host::EventBuffer::Instance().Report(MakeEvent(3, u"disk full"));
        host::EventBuffer::Instance().Report(MakeEvent(7, u"unknown"));
        host::UIQueue::Instance().Pump();
        frame.LayoutAndPaint();

        UI_MultiColumnTree* tree = host::TreeProbe::FindTree(frame.RootNode().get());
        ASSERT_NE(tree, nullptr);
        ASSERT_EQ(host::TreeProbe::RowCount(*tree), 2u);
        const auto row = host::TreeProbe::RowAt(*tree, 0);
        const auto text = cell_contents::Of(*row, 2);
        ASSERT_EQ(text.size(), 1u);
        EXPECT_EQ(text[0].text, "disk full");
        EXPECT_EQ(cell_contents::Of(*row, 1)[0].text, "05/06/24 07:08:09");
        // The second event has type 7, and its first cell stays empty, while the row itself is
        // still listed.
        EXPECT_EQ(cell_contents::Of(*host::TreeProbe::RowAt(*tree, 1), 0).size(), 0u);
        handler.reset();
    }
    // The buffer belongs to the whole process. It is emptied and the announcement of that
    // delivered here, so neither is left for a later test.
    host::EventBuffer::Instance().Clear();
    host::UIQueue::Instance().Pump();
    // With the handler gone, just the reference from Project::Create is left.
    EXPECT_EQ(project->RefCount(), 1);
    project->Release();
}

}  // namespace
