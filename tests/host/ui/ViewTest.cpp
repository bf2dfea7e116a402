/*
 * Checks how views, their toolkit nodes and the frame work together, mostly by the order of
 * entries in one log that every test view, panel and node writes to. The frame holds a panel, the
 * panel holds subviews, and each created view has a node in a parallel tree. Create needs a parent
 * that already has its UI; Destroy takes the UI away but leaves the object fit for another Create.
 * A resize travels from the frame to the panel, and LayoutAndPaint lays out nodes, paints views
 * and then draws nodes. Commands take a separate path, along the commanders.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/core/CallLog.h"
#include "host/draw/DC.h"
#include "host/ui/Application.h"
#include "host/ui/TabView.h"
#include "host/ui/WorkspaceFrame.h"

namespace {

using Log = std::vector<std::string>;

// Gives the four edges, not a size: {10, 20, 110, 70} becomes "10,20,110,70" for an area 100 wide
// and 50 high.
std::string RectText(const Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

// A view that writes each hook it hears into a shared log.
class HookView : public SubView {
public:
    // The commander only receives commands; the place in the view tree comes from the parent given
    // to Create, and the two may differ.
    HookView(std::string name, Log& log, Commander* commander = nullptr)
        : SubView(commander), name(std::move(name)), log(log) {}

protected:
    void CreateSelf(const Rect& r) override { log.push_back(name + ".Create " + RectText(r)); }
    void BoundsChangedSelf(const Rect& r) override {
        log.push_back(name + ".Bounds " + RectText(r));
    }
    void PaintSelf(DC&) override { log.push_back(name + ".Paint"); }
    void DestroySelf() override { log.push_back(name + ".Destroy"); }

private:
    std::string name;
    // Borrowed from the test, so the log must outlive the view.
    Log& log;
};

// The panel counterpart of HookView. Its commander is the application's, so commands it does not
// handle end at the application's default.
class HookPanel : public TabView {
public:
    explicit HookPanel(Log& log) : TabView(Application::Instance().GetCommander()), log(log) {}

    int GetStackedDimensionHeightMin() override { return stackedMin; }
    int stackedMin = 40;

protected:
    void CreateSelf(const Rect& r) override { log.push_back("panel.Create " + RectText(r)); }
    void BoundsChangedSelf(const Rect& r) override {
        log.push_back("panel.Bounds " + RectText(r));
    }
    void OrientationChangedSelf() override { log.push_back("panel.Orientation"); }
    void PaintSelf(DC& dc) override {
        log.push_back("panel.Paint");
        // Leaves a known first drawing operation, which the paint order test looks up in the
        // context.
        dc.FillRect(ClientRect(), {1, 2, 3}, 255);
    }
    void DestroySelf() override { log.push_back("panel.Destroy"); }

private:
    Log& log;
};

// A node that notes when the toolkit lays it out and draws it.
class NotingNode : public UI_SubView {
public:
    explicit NotingNode(Log& log) : log(log) {}
    void UI_Layout() override { log.push_back("node.Layout"); }
    // A const method can still write here, because constness does not extend through a reference
    // member.
    void UI_Draw(Inkvane*) const override { log.push_back("node.Draw"); }

private:
    Log& log;
};

class ViewTest : public ::testing::Test {
protected:
    // The log comes first because the panel is built with it. Destruction runs in reverse, so the
    // panel goes while its frame and log still exist.
    Log log;
    WorkspaceFrame frame{300, 200};
    HookPanel panel{log};

    void SetUp() override {
        panel.Create(u"handler", u"Title", &frame, true);
        // Drops what the panel's own creation logged, so each test starts from an empty log.
        log.clear();
    }
};

TEST_F(ViewTest, PanelFillsItsFrameAndFrameReadsStackedHeight) {
    EXPECT_EQ(frame.GetTabView(), &panel);
    EXPECT_EQ(panel.GetRect(), (Rect{0, 0, 300, 200}));
    EXPECT_TRUE(panel.IsShown());
    EXPECT_EQ(panel.GetParent(), nullptr);
    EXPECT_EQ(frame.GetStackedDimensions().heightMin, 40);

    panel.stackedMin = 64;
    // Has the frame take up the new minimum; the true argument comes back as the resize flag.
    panel.UpdateStackedDimensions(true);
    EXPECT_EQ(frame.GetStackedDimensions().heightMin, 64);
    EXPECT_TRUE(frame.GetStackedDimensions().resize);
}

TEST_F(ViewTest, CreateShowBoundsDestroyCycleRunsHooksInOrder) {
    HookView child("child", log, &panel);
    EXPECT_FALSE(child.IsCreated());
    child.SetBounds({1, 1, 5, 5});  // no UI yet: no hook
    // The second round shows that Destroy leaves nothing behind that would hinder another Create.
    for (int cycle = 0; cycle < 2; ++cycle) {
        child.Create(&panel, {10, 20, 110, 70});
        child.Show(true);
        child.SetBounds({12, 20, 110, 80});
        child.Destroy();
        child.Destroy();  // a second Destroy finds no UI and does nothing
    }
    // Create reports its rectangle through the Create hook alone, with no Bounds entry, and Show
    // adds no entry.
    EXPECT_EQ(log, (Log{"child.Create 10,20,110,70", "child.Bounds 12,20,110,80", "child.Destroy",
                        "child.Create 10,20,110,70", "child.Bounds 12,20,110,80",
                        "child.Destroy"}));
    EXPECT_FALSE(child.IsCreated());
    EXPECT_TRUE(panel.GetSubViews().empty());
    EXPECT_TRUE(panel.GetNode()->GetChildren().empty());
}

TEST_F(ViewTest, CreateUnderParentWithoutUIFails) {
    HookView parent("parent", log);
    HookView child("child", log);
    EXPECT_THROW(child.Create(&parent, {0, 0, 1, 1}), host::HostError);
    EXPECT_THROW(child.Create(nullptr, {0, 0, 1, 1}), host::HostError);
    // Both calls fail before CreateSelf is reached.
    EXPECT_TRUE(log.empty());
}

TEST_F(ViewTest, ViewDeletedWithoutDestroyLeavesNoPointerBehind) {
    auto child = std::make_unique<HookView>("child", log, &panel);
    child->Create(&panel, {0, 0, 50, 50});
    // Lives on the stack and so outlives its parent view. Its commander is the panel, not the
    // child, so deleting the child leaves that pointer valid.
    HookView grandChild("grand", log, &panel);
    grandChild.Create(child.get(), {1, 1, 2, 2});
    // One, not two: the grandchild hangs under the child.
    ASSERT_EQ(panel.GetSubViews().size(), 1u);
    ASSERT_EQ(panel.GetNode()->GetChildren().size(), 1u);
    log.clear();

    child.reset();
    EXPECT_TRUE(panel.GetSubViews().empty());
    EXPECT_TRUE(panel.GetNode()->GetChildren().empty());
    // The deleted view unlinks in both directions, from the panel above and from the grandchild
    // below.
    EXPECT_EQ(grandChild.GetSuperView(), nullptr);
    // By the time a base destructor runs, the HookView part is gone, so a virtual call from there
    // could not reach its hooks.
    EXPECT_TRUE(log.empty()) << "deletion runs no hook";
}

TEST_F(ViewTest, PanelDeletedWithoutDestroyLeavesItsFrame) {
    auto other = std::make_unique<HookPanel>(log);
    other->Create(u"handler", u"Other", &frame, true);
    EXPECT_EQ(frame.GetTabView(), other.get());
    other.reset();
    // The second panel had taken the first one's place; deleting it leaves the frame without a
    // panel and does not bring the first back.
    EXPECT_EQ(frame.GetTabView(), nullptr);
    EXPECT_EQ(frame.RootNode()->GetChildren().size(), 1u) << "only the first panel's node stays";
}

TEST_F(ViewTest, DestroyWithRemoveFlagLetsFrameGo) {
    panel.Destroy(0);
    EXPECT_EQ(log, (Log{"panel.Destroy"}));
    // Without the flag only the UI goes, and the frame still names the panel. The flag works even
    // when the UI is already gone.
    EXPECT_EQ(frame.GetTabView(), &panel);
    EXPECT_TRUE(frame.RootNode()->GetChildren().empty());
    panel.Destroy(kDestroyFlags_RemoveFromFrame);
    EXPECT_EQ(frame.GetTabView(), nullptr);
    EXPECT_EQ(log.size(), 1u) << "a panel without UI hears no second DestroySelf";
}

TEST_F(ViewTest, ResizeGivesPanelNewBoundsAfterOrientationChange) {
    frame.Resize(400, 200);
    frame.Resize(100, 200);
    // From 300x200 to 400x200 the frame stays wider than high, so only bounds are reported. At
    // 100x200 it becomes higher than wide, and the panel hears of the orientation before its new
    // bounds.
    EXPECT_EQ(log, (Log{"panel.Bounds 0,0,400,200", "panel.Orientation", "panel.Bounds 0,0,100,200"}));
}

TEST_F(ViewTest, LayoutComesFirstThenPaintParentsFirstThenNodes) {
    HookView shown("shown", log, &panel);
    shown.Create(&panel, {10, 10, 60, 40});
    shown.Show(true);
    HookView inner("inner", log, &panel);
    inner.Create(&shown, {2, 2, 20, 20});
    inner.Show(true);
    HookView hidden("hidden", log, &panel);
    hidden.Create(&panel, {0, 0, 5, 5});
    boost::intrusive_ptr<NotingNode> node(new NotingNode(log));
    node->UI_Show(true);
    shown.GetNode()->ChildPushBack(node);
    log.clear();

    Inkvane& context = frame.LayoutAndPaint();
    // The hidden view has no entry, and the node is drawn last although its view, shown, painted
    // before inner.
    EXPECT_EQ(log, (Log{"node.Layout", "panel.Paint", "shown.Paint", "inner.Paint", "node.Draw"}));
    EXPECT_FALSE(shown.NeedsRepaint());
    shown.Invalidate();
    EXPECT_TRUE(shown.NeedsRepaint());

    // The panel painted in its own coordinates over the whole frame.
    ASSERT_FALSE(context.Ops().empty());
    const auto* fill = std::get_if<host::FillRectOp>(&context.Ops().front().op);
    // get_if yields null for another kind of operation, so this must stop the test before fill is
    // dereferenced.
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->rect, (RectF{0, 0, 300, 200}));
}

TEST_F(ViewTest, NodesOfHiddenViewsAreNotDrawn) {
    HookView child("child", log, &panel);
    child.Create(&panel, {0, 0, 10, 10});
    boost::intrusive_ptr<NotingNode> node(new NotingNode(log));
    node->UI_Show(true);
    child.GetNode()->ChildPushBack(node);
    log.clear();
    frame.LayoutAndPaint();
    // The node's own UI_Show(true) is not enough: under a hidden view it is laid out but not
    // drawn.
    EXPECT_EQ(log, (Log{"node.Layout", "panel.Paint"}));
    child.Show(true);
    log.clear();
    frame.LayoutAndPaint();
    EXPECT_EQ(log, (Log{"node.Layout", "panel.Paint", "child.Paint", "node.Draw"}));
}

TEST_F(ViewTest, ViewNodeSpansParentClientSoNodesUseViewCoordinates) {
    HookView child("child", log, &panel);
    child.Create(&panel, {4, 4, 100, 100});
    // The child's own {4, 4, 100, 100} plays no part; the node covers the panel's client area, and
    // it follows the frame's resize without a SetBounds on the child.
    EXPECT_EQ(child.GetNode()->UI_GetLocalRectF(true), (RectF{0, 0, 300, 200}));
    frame.Resize(500, 250);
    EXPECT_EQ(child.GetNode()->UI_GetLocalRectF(true), (RectF{0, 0, 500, 250}));
}

TEST_F(ViewTest, UnhandledCommandsTravelUpTheCommanders) {
    struct Catcher : SubView {
        Catcher() : SubView(nullptr) {}
        // Handles 7 alone, so 7 sent from the child succeeds one step up, while 8 finds no taker
        // and SendCommand returns false.
        bool ObeyCommand(const Command& c) override { return c.GetID() == 7; }
    } top;
    HookView child("child", log, &top);
    EXPECT_TRUE(child.SendCommand(7));
    EXPECT_FALSE(child.SendCommand(8));

    host::CallLog::Clear();
    host::CallLog::StartRecording();
    EXPECT_FALSE(panel.SendCommand(9));  // reaches the application's default
    host::CallLog::StopRecording();
    EXPECT_EQ(host::CallLog::Names(), (std::vector<std::string>{"CommandHandler::ObeyCommand"}));
}

}  // namespace
