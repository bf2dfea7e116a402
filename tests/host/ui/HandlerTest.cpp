/*
 * Checks the plain Handler, the window registry and the message box through the traces they leave
 * in the host: reference counts, live memory blocks, registered entries and the call log. That
 * state outlives a single test, so the fixture clears the windows, boxes and log before each one
 * and records calls until TearDown. Tests that need a project create it with one reference, expect
 * the count to return to 1 once the handler is gone, and release it themselves.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/CallLog.h"
#include "host/core/Project.h"
#include "host/registry/Registry.h"
#include "host/ui/Handler.h"
#include "host/ui/MessageBox.h"
#include "host/ui/WindowRegistry.h"

namespace {

class HandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::ClearWindowRegistry();
        host::ClearMessageBoxes();
        // Cleared before recording starts, so entry 0 of the log is the test's own first recorded
        // call.
        host::CallLog::Clear();
        host::CallLog::StartRecording();
    }
    void TearDown() override { host::CallLog::StopRecording(); }
};

// Has the signature RegisterFactory takes, so it serves both as a direct maker and as a registered
// factory. The caller owns the result. The project reference is passed by value and ends with the
// call, so the handler must hold one of its own.
Handler* MakePlainHandler(const UString& id, InterfaceRef<IProject> project) {
    return new Handler(id, project, u"test.handler");
}

TEST_F(HandlerTest, HandlerKeepsOneProjectReferenceAndDefaultsDecline) {
    host::Project* project = host::Project::Create("p");
    {
        auto* handler = MakePlainHandler(u"id", InterfaceRef<IProject>(project));
        EXPECT_EQ(project->RefCount(), 2) << "the host's and the handler's own";
        EXPECT_EQ(handler->GetProject().Get(), project);
        EXPECT_EQ(handler->GetHandlerTag(), "test.handler");
        // Equal addresses mean the tag is one stored object, not a string built anew for each
        // call.
        EXPECT_EQ(&handler->GetHandlerTag(), &handler->GetHandlerTag());
        EXPECT_TRUE(handler->AllowClose());
        EXPECT_FALSE(handler->OnSelectFindBox(Command(11311)));
        EXPECT_FALSE(handler->OnSelectNextPanel(Command(11916)));
        EXPECT_FALSE(handler->OnSelectPreviousPanel(Command(11917)));
        // ObeyCommand does not route 11311 to OnSelectFindBox: the log expected below holds that
        // name once, from the direct call above.
        EXPECT_FALSE(handler->ObeyCommand(Command(11311)));
        EXPECT_TRUE(handler->ObeyCommand(Command(kShowHelpCommand))) << "the framework's own";
        bool enabled = false;
        bool checked = false;
        MenuMark mark = kMenuMark_None;
        UString text;
        EXPECT_FALSE(handler->FindCommandStatus(1, enabled, checked, mark, text));
        EXPECT_EQ(handler->CreateTabView(nullptr), nullptr);
        TabViewCreator* creator = handler;
        delete creator;  // through the second base: the whole handler goes
    }
    // Back to the host's single reference, which shows that deleting through TabViewCreator ran
    // the handler's destruction in full.
    EXPECT_EQ(project->RefCount(), 1);
    project->Release();

    // Only some calls are recorded: GetProject, AllowClose, FindCommandStatus and CreateTabView
    // ran above but have no entry.
    const auto names = host::CallLog::Names();
    EXPECT_EQ(names, (std::vector<std::string>{
                         "Handler::Handler", "Handler::OnSelectFindBox",
                         "Handler::OnSelectNextPanel", "Handler::OnSelectPreviousPanel",
                         "CommandHandler::ObeyCommand", "CommandHandler::ObeyCommand"}));
}

TEST_F(HandlerTest, FailingConstructionLeavesNoReferenceOrMemory) {
    host::Project* project = host::Project::Create("p");
    // Taken after the project exists, so its memory counts on both sides of the comparison.
    const auto before = host::AllocatorControl::Stats();
    // The first recorded call in making a handler is Handler::Handler, so the failure strikes
    // inside the constructor. The destructor of a half-built handler never runs; its finished
    // members and the storage from new must be released by the unwinding alone.
    host::CallLog::FailCall(1);
    EXPECT_THROW(MakePlainHandler(u"id", InterfaceRef<IProject>(project)), host::HostError);
    host::CallLog::ClearFailure();
    EXPECT_EQ(project->RefCount(), 1);
    EXPECT_EQ(host::AllocatorControl::Stats().liveBlocks, before.liveBlocks);
    project->Release();
}

TEST_F(HandlerTest, RegisterFactoryReachesTheRegistry) {
    Handler::RegisterFactory(u"test.factory", MakePlainHandler);
    // The registry keeps the function pointer itself, so it can be compared directly.
    EXPECT_EQ(host::Registry::Instance().FindHandlerFactory(u"test.factory"), &MakePlainHandler);
    EXPECT_EQ(host::CallLog::Calls().back().ToString(),
              "Handler::RegisterFactory(handlerID=test.factory)");
}

TEST_F(HandlerTest, WindowClassesAndWindowsAreRegisteredAndClassesWithdrawn) {
    AddWindowClass(kEventsWindowTypeID, u"h1", kWindowClassType_Panel);
    AddWindowClass(U8String("Other"), u"h2", kWindowClassType_Document);
    AddWindowClass(kEventsWindowTypeID, u"h3", kWindowClassType_Panel);  // replaces
    AddWindow(kEventsWindowTypeID, kDefaultWindowID, u"Events", kDefaultWindowContextID);

    const auto classes = host::WindowClasses();
    ASSERT_EQ(classes.size(), 2u);
    // The third AddWindowClass replaced the entry in place: still two classes, with the events
    // type first and h3 instead of h1.
    EXPECT_EQ(classes[0].handlerID, u"h3");
    EXPECT_EQ(classes[0].type, kWindowClassType_Panel);
    const auto windows = host::Windows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].windowType, std::string(kEventsWindowTypeID.c_str()));
    EXPECT_EQ(windows[0].title, u"Events");
    EXPECT_EQ(windows[0].windowID, kDefaultWindowID);

    host::CallLog::FailCall(1, true);  // withdrawing never fails
    EXPECT_NO_THROW(RemoveWindowClass(kEventsWindowTypeID));
    EXPECT_NO_THROW(RemoveWindowClass(U8String("Unknown")));
    host::CallLog::ClearFailure();
    // The class is gone although a failure was armed during the removal, so withdrawing finishes
    // its work as well as not throwing.
    EXPECT_EQ(host::FindWindowClass(std::string(kEventsWindowTypeID.c_str())), nullptr);
    EXPECT_NE(host::FindWindowClass("Other"), nullptr);
    EXPECT_EQ(host::Windows().size(), 1u) << "the window stays";
}

TEST_F(HandlerTest, MessageBoxIsRecordedAndHeadlessGivesDefault) {
    EXPECT_EQ(MessageBoxW(u"AB\nCD", u"Event Details", 2, 0), 0);
    // A default of 7 shows that the result is the fourth argument and not a fixed 0.
    EXPECT_EQ(MessageBoxW(u"x", u"y", 0, 7), 7);
    const auto boxes = host::MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, u"Event Details");
    EXPECT_EQ(boxes[0].text, u"AB\nCD");
    EXPECT_EQ(boxes[0].flags, 2u);
    EXPECT_EQ(host::CallLog::Calls()[0].ToString(),
              "MessageBoxW(text=AB\nCD, caption=Event Details, flags=2, default=0)");

    // With a presenter set, its return value is the result: 1 here, though the default is 0.
    host::SetMessageBoxPresenter([](const host::MessageBoxRecord&, int) { return 1; });
    EXPECT_EQ(MessageBoxW(u"x", u"y", 0, 0), 1);
    host::SetMessageBoxPresenter(nullptr);
}

}  // namespace
