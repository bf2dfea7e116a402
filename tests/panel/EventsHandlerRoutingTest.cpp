/*
 * Tests which commands an events handler passes to its three navigation operations and which go to
 * the host's base. A subclass replaces the operations, notes each call and returns a chosen
 * answer. Every command is sent once with each answer, and the notes, the returned value and the
 * recorded base calls are compared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module/EventsHandler.h"
#include "tests/panel/PanelTestHost.h"

namespace {

// An Events handler whose three navigation operations note their calls and give a chosen answer.
class NotingHandler : public Nelvara::EventsHandler {
public:
    // The empty project reference is enough here, as routing a command needs no project.
    NotingHandler() : EventsHandler(u"routing", InterfaceRef<IProject>()) {}

    bool OnSelectFindBox(const Command& command) override { return Note("find", command); }
    bool OnSelectNextPanel(const Command& command) override { return Note("next", command); }
    bool OnSelectPreviousPanel(const Command& command) override {
        return Note("previous", command);
    }

    bool answer = false;
    std::vector<std::string> calls;

private:
    // Each note holds the operation and the command's number, for example "find 11311", so a
    // command sent to the wrong operation or passed on altered is seen.
    bool Note(const char* what, const Command& command) {
        calls.push_back(std::string(what) + " " + std::to_string(command.GetID()));
        return answer;
    }
};

class EventsHandlerRoutingTest : public ::testing::Test {
protected:
    void SetUp() override { paneltest::ResetHost(); }
    void TearDown() override { paneltest::ResetHost(); }
};

// The host's base answers true for its own help command only, so its answer is seen to come back.
TEST_F(EventsHandlerRoutingTest, NavigationCommandsReachTheirOperationsAndTheRestTheBase) {
    // The numbers next to the routed ones are included to catch a range that is one too wide:
    // 11310 and 11312 around find, 11915 and 11918 around next and previous.
    const struct {
        int id;
        const char* routedTo;
    } cases[] = {
        {11310, nullptr}, {11311, "find"},  {11312, nullptr},
        {11915, nullptr}, {11916, "next"},  {11917, "previous"},
        {11918, nullptr}, {15001, nullptr}, {kShowHelpCommand, nullptr},
    };
    NotingHandler handler;
    for (const auto& c : cases) {
        for (bool answer : {true, false}) {
            SCOPED_TRACE(std::to_string(c.id) + (answer ? " answered true" : " answered false"));
            handler.answer = answer;
            handler.calls.clear();
            host::CallLog::Clear();
            host::CallLog::StartRecording();
            const bool handled = handler.ObeyCommand(Command(c.id));
            host::CallLog::StopRecording();

            // An operation that answers false does not end the matter: 11311 answered false is
            // noted as "find 11311", then goes to the base as well and comes back unhandled.
            const bool routedAndTaken = c.routedTo && answer;
            const bool baseAnswer = c.id == kShowHelpCommand;
            EXPECT_EQ(handled, routedAndTaken || baseAnswer);
            EXPECT_EQ(handler.calls, c.routedTo
                                         ? std::vector<std::string>{std::string(c.routedTo) + " " +
                                                                    std::to_string(c.id)}
                                         : std::vector<std::string>{});
            const std::vector<std::string> base = {"CommandHandler::ObeyCommand"};
            // A command that its operation has taken must not reach the base at all, so the record
            // is then empty; in the other cases it holds exactly one base call.
            EXPECT_EQ(host::CallLog::Names(), routedAndTaken ? std::vector<std::string>{} : base);
        }
    }
}

}  // namespace
