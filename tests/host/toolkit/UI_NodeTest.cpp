/*
 * Checks the contract of the toolkit's nodes: who owns whom, where and when they draw, and which
 * calls end up in the call log. Nodes are reference counted, so the ownership tests read counts
 * and parent pointers after linking, moving or dropping nodes. The drawing tests call UI_Draw on
 * an Inkvane and inspect the operations it collected, without a real screen. CallLog is static
 * state shared by all tests in the process, so a recording test clears it, starts, makes its
 * calls, stops, reads the result and clears it again.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "host/core/CallLog.h"
#include "host/draw/Inkvane.h"
#include "host/toolkit/UI_Container.h"
#include "host/toolkit/UI_StaticText.h"
#include "host/toolkit/UI_SubView.h"
#include "host/ui/ViewNode.h"

namespace {

// A node that tells when it is destroyed.
class TrackedNode : public UI_Node {
public:
    explicit TrackedNode(bool* destroyed) : destroyed(destroyed) {}

protected:
    // Writes through the pointer given at construction, so the bool must outlive the node. Being
    // protected, the destructor can't be reached by a plain delete from a test; the node goes when
    // its last reference does.
    ~TrackedNode() override { *destroyed = true; }

private:
    bool* destroyed;
};

// The returned pointer holds the only reference, which is why the tests can expect a count of 1
// without a parent and 2 with one. Nodes start hidden, so the show argument is applied explicitly.
boost::intrusive_ptr<UI_StaticText> MakeText(const char* text, RectF rect, bool show = true) {
    boost::intrusive_ptr<UI_StaticText> node(new UI_StaticText());
    node->SetValue(host::FromUTF8(text));
    node->UI_SetLocalRectF(rect);
    node->UI_Show(show);
    return node;
}

// Picks the text operations out of the context in drawing order and skips other kinds. When clips
// is given, one clip is appended per text, so clips[i] belongs to texts[i] as long as the vector
// came in empty.
std::vector<host::TextOp> Texts(const Inkvane& context, std::vector<RectF>* clips = nullptr) {
    std::vector<host::TextOp> texts;
    for (const auto& op : context.Ops()) {
        if (const auto* text = std::get_if<host::TextOp>(&op.op)) {
            texts.push_back(*text);
            if (clips) clips->push_back(op.clip);
        }
    }
    return texts;
}

TEST(UI_NodeTest, ParentHoldsItsChildrenAndTheyDieWithIt) {
    bool childDestroyed = false;
    boost::intrusive_ptr<UI_Container> parent(new UI_Container());
    UI_Node* raw = nullptr;
    {
        boost::intrusive_ptr<UI_NodeBase> child(new TrackedNode(&childDestroyed));
        // The plain pointer adds no reference, so the count can still be read once the smart
        // pointer has gone out of scope. The downcast is valid because the object is a
        // TrackedNode, which derives from UI_Node.
        raw = static_cast<UI_Node*>(child.get());
        parent->ChildPushBack(child);
        // One reference is the local pointer, the other the parent's; leaving the scope drops the
        // first.
        EXPECT_EQ(child->GetRefCount(), 2);
    }
    EXPECT_FALSE(childDestroyed);
    EXPECT_EQ(raw->GetRefCount(), 1);
    EXPECT_EQ(raw->GetParentNode(), parent.get());
    ASSERT_EQ(parent->GetChildren().size(), 1u);

    // This releases the child too, so raw dangles from here on and only the flag may be read.
    parent.reset();
    EXPECT_TRUE(childDestroyed);
}

TEST(UI_NodeTest, ChildOutlivingItsParentForgetsIt) {
    boost::intrusive_ptr<UI_Container> parent(new UI_Container());
    auto child = MakeText("a", {});
    parent->ChildPushBack(child);
    parent.reset();
    // The child keeps a plain pointer to its parent; if the dying parent did not reset it, it
    // would point at freed memory.
    EXPECT_EQ(child->GetParentNode(), nullptr);
    EXPECT_EQ(child->GetRefCount(), 1);
}

TEST(UI_NodeTest, PushingAChildElsewhereMovesIt) {
    boost::intrusive_ptr<UI_Container> first(new UI_Container());
    boost::intrusive_ptr<UI_Container> second(new UI_Container());
    auto child = MakeText("a", {});
    first->ChildPushBack(child);
    second->ChildPushBack(child);
    EXPECT_TRUE(first->GetChildren().empty());
    ASSERT_EQ(second->GetChildren().size(), 1u);
    EXPECT_EQ(child->GetParentNode(), second.get());
    // The local pointer and the second container make 2. A count of 3 would mean the first
    // container had kept its reference.
    EXPECT_EQ(child->GetRefCount(), 2);
}

TEST(UI_NodeTest, RefusesNullAndCycles) {
    boost::intrusive_ptr<UI_Container> root(new UI_Container());
    boost::intrusive_ptr<UI_Container> inner(new UI_Container());
    root->ChildPushBack(inner);
    EXPECT_THROW(root->ChildPushBack(nullptr), host::HostError);
    // Root already holds inner, so this link would close a ring of references that never falls to
    // zero, and neither node would be freed.
    EXPECT_THROW(inner->ChildPushBack(root), host::HostError);
    EXPECT_THROW(inner->ChildPushBack(inner), host::HostError);
    // A refused call must leave the tree as it was, so neither side of the link may have been set
    // before the throw.
    EXPECT_EQ(root->GetParentNode(), nullptr);
    EXPECT_EQ(inner->GetChildren().size(), 0u);
}

TEST(UI_NodeTest, LocalRectIsOwnBoundsOrRectInParent) {
    boost::intrusive_ptr<UI_SubView> node(new UI_SubView());
    node->UI_SetLocalRectF({10, 20, 50.5f, 36});
    // Own bounds start at zero and keep the size: 50.5 - 10 = 40.5 wide and 36 - 20 = 16 high.
    EXPECT_EQ(node->UI_GetLocalRectF(false), (RectF{0, 0, 40.5f, 16}));
    EXPECT_EQ(node->UI_GetLocalRectF(true), (RectF{10, 20, 50.5f, 36}));
}

TEST(UI_NodeTest, DrawsShownChildrenInOrderTranslatedAndClipped) {
    boost::intrusive_ptr<UI_Container> root(new UI_Container());
    boost::intrusive_ptr<UI_Container> inner(new UI_Container());
    inner->UI_SetLocalRectF({100, 50, 200, 90});
    inner->UI_Show(true);
    root->ChildPushBack(MakeText("first", {0, 0, 80, 20}));
    root->ChildPushBack(MakeText("hidden", {0, 0, 80, 20}, false));
    root->ChildPushBack(inner);
    inner->ChildPushBack(MakeText("nested", {10, 5, 300, 25}));

    Inkvane context(nullptr, {0, 0, 400, 300});
    root->UI_Draw(&context);
    std::vector<RectF> clips;
    const auto texts = Texts(context, &clips);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(host::ToUTF8(texts[0].text), "first");
    EXPECT_EQ(clips[0], (RectF{0, 0, 80, 20}));
    EXPECT_EQ(host::ToUTF8(texts[1].text), "nested");
    // Offsets add up along the tree: inner's left of 100 plus the text's own 10. The text's full
    // rectangle becomes 110, 55, 400, 75, and inner's right edge at 200 cuts it.
    EXPECT_FLOAT_EQ(texts[1].origin.x, 110);
    // The nested text is clipped to itself and to its parent, which is narrower.
    EXPECT_EQ(clips[1], (RectF{110, 55, 200, 75}));
}

TEST(UI_NodeTest, HiddenByDefaultUntilShown) {
    boost::intrusive_ptr<UI_Container> root(new UI_Container());
    auto text = MakeText("x", {0, 0, 50, 20}, false);
    root->ChildPushBack(text);
    Inkvane context(nullptr, {0, 0, 100, 100});
    root->UI_Draw(&context);
    EXPECT_TRUE(context.Ops().empty());
    text->UI_Show(true);
    // The same context is drawn into again; since the first pass left it empty, the single text
    // must come from this one.
    root->UI_Draw(&context);
    EXPECT_EQ(Texts(context).size(), 1u);
}

TEST(UI_NodeTest, StaticTextIsLeftAlignedAndCentredVertically) {
    auto text = MakeText("12:00", {0, 0, 100, 40});
    Inkvane context(nullptr, {0, 0, 100, 40});
    text->UI_Draw(&context);
    const auto texts = Texts(context);
    ASSERT_EQ(texts.size(), 1u);
    const float lineHeight = UI_StaticText::LineHeight(texts[0].font);
    // Rules out a zero or tiny height, with which the centring check below would say little. With
    // a height of 16, for example, the text would start at y = 12.
    EXPECT_GT(lineHeight, 10);
    EXPECT_FLOAT_EQ(texts[0].origin.x, 0);
    EXPECT_FLOAT_EQ(texts[0].origin.y, (40 - lineHeight) / 2);
    EXPECT_EQ(host::ToUTF8(text->GetValue()), "12:00");
}

TEST(UI_NodeTest, ModuleCallsAreRecordedWithTheirArguments) {
    boost::intrusive_ptr<UI_Container> parent(new UI_Container());
    boost::intrusive_ptr<UI_StaticText> child(new UI_StaticText());
    host::CallLog::Clear();
    host::CallLog::StartRecording();
    child->UI_SetLocalRectF({1, 2, 3, 4});
    child->UI_Show(true);
    child->UI_SetDisabled(true);
    parent->ChildPushBack(child);
    host::CallLog::StopRecording();
    // Takes a copy, so the Clear that follows does not empty what is compared below.
    const auto calls = host::CallLog::Calls();
    host::CallLog::Clear();

    ASSERT_EQ(calls.size(), 4u);
    // Expected strings are built from the live objects' names, so the test does not depend on what
    // those names look like.
    const std::string c = host::ObjectName(child.get());
    const std::string p = host::ObjectName(parent.get());
    EXPECT_EQ(calls[0].ToString(),
              "UI_SetLocalRectF(node=" + c + ", left=1, top=2, right=3, bottom=4)");
    EXPECT_EQ(calls[1].ToString(), "UI_Show(node=" + c + ", show=true)");
    EXPECT_EQ(calls[2].ToString(), "UI_SetDisabled(node=" + c + ", disabled=true)");
    EXPECT_EQ(calls[3].ToString(), "ChildPushBack(parent=" + p + ", child=" + c + ")");
}

// The host's own side of a node: the unrecorded calls each module-facing one records over.
class HostSideNode : public UI_Node {
public:
    using UI_Node::AdoptChild;
    using UI_Node::DisableNode;
    using UI_Node::PlaceNode;
    using UI_Node::RemoveChildren;
    using UI_Node::ShowNode;

    // "rect=l,t,r,b shown=0 disabled=0 children=0", read without recording.
    std::string State() const {
        // Coordinates are cut to whole numbers and the flags print as 0 or 1, so the text can be
        // compared with a literal.
        const RectF& r = PlacedRect();
        return "rect=" + std::to_string(int(r.left)) + "," + std::to_string(int(r.top)) + "," +
               std::to_string(int(r.right)) + "," + std::to_string(int(r.bottom)) +
               " shown=" + std::to_string(IsShownNode()) +
               " disabled=" + std::to_string(IsDisabledNode()) +
               " children=" + std::to_string(GetChildren().size());
    }

protected:
    ~HostSideNode() override = default;
};

// A module's call and the host's own beneath it leave the node the same; only the module's is
// recorded, once.
TEST(UI_NodeTest, EachModuleCallIsARecordOverTheHostsOwnCall) {
    using Call = std::function<void(HostSideNode&, const boost::intrusive_ptr<UI_NodeBase>&)>;
    // Pairs a module call with its host counterpart; state is what both must leave behind on a
    // fresh node.
    struct Case {
        const char* recorded;
        Call module;
        Call host;
        const char* state;
    };
    const Case cases[] = {
        {"UI_SetLocalRectF",
         [](auto& n, auto&) {
             n.UI_SetLocalRectF({1, 2, 3, 4});
         },
         [](auto& n, auto&) {
             n.PlaceNode({1, 2, 3, 4});
         },
         "rect=1,2,3,4 shown=0 disabled=0 children=0"},
        {"UI_Show", [](auto& n, auto&) { n.UI_Show(true); },
         [](auto& n, auto&) { n.ShowNode(true); }, "rect=0,0,0,0 shown=1 disabled=0 children=0"},
        {"UI_SetDisabled", [](auto& n, auto&) { n.UI_SetDisabled(true); },
         [](auto& n, auto&) { n.DisableNode(true); }, "rect=0,0,0,0 shown=0 disabled=1 children=0"},
        {"ChildPushBack", [](auto& n, auto& child) { n.ChildPushBack(child); },
         [](auto& n, auto& child) { n.AdoptChild(child); },
         "rect=0,0,0,0 shown=0 disabled=0 children=1"},
        {"ChildRemoveAll",
         [](auto& n, auto& child) {
             n.AdoptChild(child);
             // The child has to be there before it can be removed. Recording is already running at
             // this point, so the log is emptied to leave ChildRemoveAll as the only entry.
             host::CallLog::Clear();
             n.ChildRemoveAll();
         },
         [](auto& n, auto& child) {
             n.AdoptChild(child);
             n.RemoveChildren();
         },
         "rect=0,0,0,0 shown=0 disabled=0 children=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recorded);
        std::vector<std::string> states;
        // Iterates over pointers, not copies, because the address tells below which of the two is
        // running. The module's call goes first, so it fills states[0] and the host's states[1].
        for (const Call* call : {&c.module, &c.host}) {
            // A new node and child per run keep one call's effect out of the other's state; both
            // are built before recording starts.
            boost::intrusive_ptr<HostSideNode> node(new HostSideNode());
            const boost::intrusive_ptr<UI_NodeBase> child(new UI_StaticText());
            host::CallLog::Clear();
            host::CallLog::StartRecording();
            (*call)(*node, child);
            host::CallLog::StopRecording();
            EXPECT_EQ(host::CallLog::Names(), call == &c.module
                                                  ? std::vector<std::string>{c.recorded}
                                                  : std::vector<std::string>{});
            host::CallLog::Clear();
            states.push_back(node->State());
        }
        // Both are compared with the literal and not just with each other, so two calls that are
        // wrong in the same way still fail.
        EXPECT_EQ(states[0], c.state);
        EXPECT_EQ(states[1], c.state);
    }
}

// A view's node takes the module's calls only: the framework's own placing, showing and linking
// of it are its views' and frame's alone.
template <class Node>
constexpr bool kFrameworkCallsReachable = requires(Node& node, boost::intrusive_ptr<Node> child) {
    // Because Node is a template parameter, a call that is not accessible makes its requires
    // expression false instead of stopping the build. The three are joined with "or", so the
    // negated assertion below holds only if none of them compiles.
    node.Place(RectF{});
}
|| requires(Node& node) {
    node.SetViewShown(true);
}
|| requires(Node& node, boost::intrusive_ptr<Node> child) {
    node.Attach(child);
};
template <class Node>
constexpr bool kModuleCallsReachable = requires(Node& node) {
    node.UI_SetLocalRectF(RectF{});
};
static_assert(!kFrameworkCallsReachable<host::ViewNode>);
static_assert(kModuleCallsReachable<host::ViewNode>);

TEST(UI_NodeTest, AFailedChildPushBackChangesNothing) {
    boost::intrusive_ptr<UI_Container> parent(new UI_Container());
    auto child = MakeText("a", {});
    // Armed only after MakeText, whose own UI_ calls come earlier and so can't be the ones that
    // fail.
    host::CallLog::FailCall(1);
    EXPECT_THROW(parent->ChildPushBack(child), host::HostError);
    // The armed failure lives in the shared log, so it is removed before later calls or tests can
    // run into it.
    host::CallLog::ClearFailure();
    EXPECT_TRUE(parent->GetChildren().empty());
    // Only the local reference remains: the failed call kept none for the parent.
    EXPECT_EQ(child->GetRefCount(), 1);
}

}  // namespace
