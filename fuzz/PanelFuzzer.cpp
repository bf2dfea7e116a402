// Drives a live Events panel in the substitute host with an operation sequence decoded from the
// fuzzer's input, and checks the list's invariants after every operation.
#include <fuzzer/FuzzedDataProvider.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/core/Environment.h"
#include "host/core/Host.h"
#include "host/core/Project.h"
#include "host/events/EventBuffer.h"
#include "host/messaging/UIQueue.h"
#include "host/registry/Module.h"
#include "host/toolkit/TreeProbe.h"
#include "host/ui/Command.h"
#include "host/ui/MessageBox.h"
#include "host/ui/WindowRegistry.h"
#include "host/ui/WorkspaceFrame.h"
#include "module/EventsHandler.h"
#include "panel/EventsCommands.h"
#include "panel/EventsView.h"

namespace Nelvara {

// The fuzzer's view of the list's private state.
class EventsTextViewTestHelper {
public:
    // Keeps only a reference, so the view must outlive the helper; the fuzzer makes a new helper
    // for each check.
    explicit EventsTextViewTestHelper(const EventsTextView& view) : view(view) {}

    // Empty when the invariants hold, else what broke.
    std::string CheckInvariants(bool bufferSettled) const {
        const std::size_t n = view.events.size();
        // An index past the copy, or an event with empty details, must count as no selection. The
        // bound is tested first, so the index is never used out of range.
        const bool expectSelected = !view.events.empty() && view.selectedIndex < n &&
                                    !view.events[view.selectedIndex].details.empty();
        if (view.HasSelectedEvent() != expectSelected)
            return "HasSelectedEvent disagrees with the selection";
        // Without a tree there are no rows or heights to compare, so only the selection is
        // checked.
        if (!view.tree) return {};

        const UI_MultiColumnTree& tree = *view.tree;
        const std::size_t rows = host::TreeProbe::RowCount(tree);
        if (rows != view.rowEventIndex.size()) {
            return "tree has " + std::to_string(rows) + " rows, map " +
                   std::to_string(view.rowEventIndex.size());
        }
        // Counts the events the filter lets through, where a filter of 0 shows all of them, and
        // expects exactly one row for each.
        std::size_t shown = 0;
        for (const auto& e : view.events)
            shown += view.typeFilter == 0 || e.type == view.typeFilter;
        if (rows != shown)
            return "rows " + std::to_string(rows) + " for " + std::to_string(shown) +
                   " shown events";
        std::size_t previous = 0;
        for (std::size_t k = 0; k < rows; ++k) {
            // The map is keyed by the row itself. As its size already equals the row count,
            // finding every row here also leaves no room for entries of rows that are gone.
            const auto found = view.rowEventIndex.find(host::TreeProbe::RowAt(tree, k));
            if (found == view.rowEventIndex.end())
                return "row " + std::to_string(k) + " not mapped";
            const std::size_t index = found->second;
            if (index >= n) return "row " + std::to_string(k) + " maps past the copy";
            // Indexes must rise strictly, so a repeated event fails as well as a swapped one: 0,
            // 2, 5 passes and 0, 2, 2 does not. The first row is exempt because index 0 is valid
            // and equals the starting value of previous.
            if (k > 0 && index <= previous)
                return "rows out of event order at " + std::to_string(k);
            if (view.typeFilter != 0 && view.events[index].type != view.typeFilter) {
                return "row " + std::to_string(k) + " shows a filtered event";
            }
            previous = index;
        }

        // The copy may lag behind the buffer while messages wait in the UI queue, so the sizes are
        // compared only when the caller found the queue empty.
        if (bufferSettled && n != host::EventBuffer::Instance().Size()) {
            return "copy of " + std::to_string(n) + " events for a buffer of " +
                   std::to_string(host::EventBuffer::Instance().Size());
        }
        // Works out the expected height separately from the view, in long long so that the product
        // cannot overflow before it is capped at INT_MAX. At least two rows are always allowed
        // for: with a row height of 18, one event gives 36 plus the header, and three give 54 plus
        // the header.
        const long long records = static_cast<long long>(std::min<std::size_t>(n, INT_MAX));
        long long height = static_cast<long long>(static_cast<int>(tree.GetRowHeight())) *
                           (records > 2 ? records : 2);
        if (auto header = tree.GetHeaderRow())
            height += static_cast<int>(header->GetDesiredHeight());
        if (height > INT_MAX) height = INT_MAX;
        if (const_cast<EventsTextView&>(view).GetPreferredHeight() != height) {
            return "preferred height does not follow the copy's " + std::to_string(n) + " events";
        }
        return {};
    }

private:
    const EventsTextView& view;
};

// The panel's list.
class EventsViewTestHelper {
public:
    static EventsTextView& List(EventsView& view) { return view.textView; }
    static TextPopup& FilterPopup(EventsView& view) { return view.filterPopup; }
    static TextButton& Button(EventsView& view, bool details) {
        return details ? view.detailsButton : view.clearAllButton;
    }
};

}  // namespace Nelvara

namespace {

using Nelvara::EventsView;

// The fuzzer draws a number from 0 to kOperationCount - 1, so the count must stay last. Inserting
// or reordering entries changes what an existing input does.
enum Operation : std::uint8_t {
    kReport,
    kClearBuffer,
    kPump,
    kChooseFilter,
    kFilterCommand,
    kClickRow,
    kDoubleClickRow,
    kPressButton,
    kResize,
    kScroll,
    kPaint,
    kDestroyPanel,
    kCreateTabView,
    kDestroyHandler,
    kPointer,
    kKey,
    kOperationCount
};

boost::posix_time::ptime ConsumeTime(FuzzedDataProvider& data) {
    using namespace boost::posix_time;
    switch (data.ConsumeIntegralInRange(0, 6)) {
        case 0:
            return ptime(boost::date_time::not_a_date_time);
        case 1:
            return ptime(boost::date_time::pos_infin);
        case 2:
            return ptime(boost::date_time::neg_infin);
        case 3:
            return ptime(boost::date_time::min_date_time);
        case 4:
            return ptime(boost::date_time::max_date_time);
        case 5:
            // Up to 2^50 microseconds either way is about 35 years, so these times fall on both
            // sides of 1970.
            return ptime(boost::gregorian::date(2000, 1, 1)) +
                   microseconds(data.ConsumeIntegralInRange<std::int64_t>(-(1LL << 50), 1LL << 50));
        default:
            return ptime(boost::gregorian::date(2024, 2, 29), time_duration(23, 59, 59));
    }
}

// Empty, long, or any 16-bit units, lone surrogates included.
UString ConsumeText(FuzzedDataProvider& data) {
    UString text;
    switch (data.ConsumeIntegralInRange(0, 3)) {
        case 0:
            return text;
        // One printable character repeated 100 to 1500 times.
        case 1:
            text.assign(data.ConsumeIntegralInRange<std::size_t>(100, 1500),
                        static_cast<char16_t>(data.ConsumeIntegralInRange(0x20, 0x7e)));
            return text;
        // Draws 2 and 3 both come here. The loop stops early when the input runs out, so the text
        // can be shorter than the length drawn.
        default: {
            const std::size_t length = data.ConsumeIntegralInRange<std::size_t>(1, 40);
            for (std::size_t i = 0; i < length && data.remaining_bytes() > 0; ++i) {
                text.push_back(data.ConsumeIntegral<char16_t>());
            }
            return text;
        }
    }
}

// Either any 32-bit value or one from the list, which makes small types, -1 and the two extremes
// come up far more often than chance would.
std::int32_t ConsumeType(FuzzedDataProvider& data) {
    static constexpr std::int32_t kSpecial[] = {0, 1, 2, 3, 4, -1, INT32_MIN, INT32_MAX};
    if (data.ConsumeBool()) return data.ConsumeIntegral<std::int32_t>();
    return data.PickValueInArray(kSpecial);
}

// Aborting makes the fuzzer keep the input as a crash. The operation is its index in the sequence,
// or -1 when the session is being taken down.
[[noreturn]] void Fail(const std::string& what, int op) {
    std::fprintf(stderr, "invariant broken after operation %d: %s\n", op, what.c_str());
    std::abort();
}

struct Session {
    // First, so that it is the current host while the rest is made and taken down.
    host::Host ownHost;
    // The session owns one reference to the project and gives it back in the destructor.
    host::Project* project = host::Project::Create("fuzz");
    Handler* handler = nullptr;
    WorkspaceFrame frame{640, 240};
    EventsView* panel = nullptr;

    Session(ApplicationType edition, LanguageID language) {
        // Edition and language are set before the handler and panel are made, so that both are
        // created under them.
        host::SetApplicationType(edition);
        host::SetPrimaryLanguageID(language);
        handler = Nelvara::CreateHandler(kEventsHandlerID, InterfaceRef<IProject>(project));
        OpenPanel();
    }
    ~Session() {
        // The handler goes first, so that references it held do not count below. It may already be
        // null after kDestroyHandler, which delete accepts. The session's own reference must then
        // be the only one left; a higher count is a leak.
        delete handler;
        if (project->RefCount() != 1) Fail("project references left behind", -1);
        project->Release();
    }

    // Makes a new handler if kDestroyHandler removed the last one, so a session can go through
    // several handlers. The cast is unchecked and relies on this handler's tab view being an
    // EventsView.
    void OpenPanel() {
        if (!handler) {
            handler = Nelvara::CreateHandler(kEventsHandlerID, InterfaceRef<IProject>(project));
        }
        panel = static_cast<EventsView*>(handler->CreateTabView(&frame));
    }
    // The tree of the panel in the frame, while it has one.
    UI_MultiColumnTree* Tree() const {
        // The panel pointer stays set after Destroy, so IsCreated is asked as well; callers skip
        // their operation on null.
        if (!panel || !panel->IsCreated()) return nullptr;
        return host::TreeProbe::FindTree(frame.RootNode().get());
    }
};

}  // namespace

// Each input gets a new Session. Its first two draws choose edition and language, and the rest is
// decoded into operations until the bytes run out or 400 have run, which bounds the time one input
// can take.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    const ApplicationType edition = data.ConsumeBool() ? 13 : 0;
    Session s(edition, data.ConsumeBool() ? kLanguage_Japanese : kLanguage_English);
    auto& buffer = host::EventBuffer::Instance();
    auto& queue = host::UIQueue::Instance();

    for (int op = 0; data.remaining_bytes() > 0 && op < 400; ++op) {
        switch (data.ConsumeIntegralInRange<int>(0, kOperationCount - 1)) {
            case kReport: {
                SDKErrors::Event e;
                e.type = ConsumeType(data);
                e.hostValue = data.ConsumeIntegral<std::uint64_t>();
                e.time = ConsumeTime(data);
                e.text = ConsumeText(data);
                e.details = ConsumeText(data);
                e.hostFlag = data.ConsumeBool();
                // A draw of 3 reports the same event 50 times, so a few input bytes can make a
                // long list; 1 and 2 report it once.
                const int copies = data.ConsumeIntegralInRange(1, 3) == 3 ? 50 : 1;
                for (int i = 0; i < copies; ++i) buffer.Report(e);
                break;
            }
            case kClearBuffer:
                buffer.Clear();
                break;
            case kPump:
                // Pumping is an operation of its own, so reports, clears and clicks can pile up in
                // any order before the panel hears of them.
                queue.Pump();
                break;
            case kChooseFilter:
                if (s.panel) {
                    Nelvara::EventsViewTestHelper::FilterPopup(*s.panel).ChooseItem(
                        data.ConsumeIntegralInRange<std::size_t>(0, 4));
                }
                break;
            case kFilterCommand:
                if (s.panel && s.panel->IsCreated()) {
                    // Any command between the two can be drawn. The first must not be greater than
                    // the second, as the provider aborts on a reversed range.
                    s.panel->ObeyCommand(Command(data.ConsumeIntegralInRange(
                        Nelvara::kEventsShowAllCommand, Nelvara::kEventsShowWarningsCommand)));
                }
                break;
            case kClickRow:
                if (auto* tree = s.Tree()) {
                    const std::size_t rows = host::TreeProbe::RowCount(*tree);
                    // Goes up to two places past the last row: with 10 rows, 10 and 11 name none,
                    // and an empty tree gets 0 or 1.
                    tree->SelectRow(data.ConsumeIntegralInRange<std::size_t>(0, rows + 1),
                                    Flags<unsigned char>(data.ConsumeIntegralInRange(0, 3)));
                }
                break;
            case kDoubleClickRow:
                if (auto* tree = s.Tree()) {
                    const std::size_t rows = host::TreeProbe::RowCount(*tree);
                    tree->OpenRow(data.ConsumeIntegralInRange<std::size_t>(0, rows + 1),
                                  {1.0f, 1.0f});
                }
                break;
            case kPressButton:
                if (s.panel) {
                    // The click goes through the frame by command ID, not straight to the button.
                    s.frame.ClickCommand(
                        Nelvara::EventsViewTestHelper::Button(*s.panel, data.ConsumeBool())
                            .GetCommandID());
                }
                break;
            case kPointer: {
                // The range reaches beyond the frame's initial 640 by 240 on every side, so points
                // outside it are sent too.
                const PointT<float> at{data.ConsumeFloatingPointInRange(-20.0f, 1000.0f),
                                       data.ConsumeFloatingPointInRange(-20.0f, 400.0f)};
                // Press, motion and release are drawn independently, so a release without a press,
                // or two presses in a row, can occur.
                switch (data.ConsumeIntegralInRange(0, 2)) {
                    case 0:
                        s.frame.Dispatch(host::PointerEvent::Press(
                            at, Flags<unsigned char>(data.ConsumeIntegralInRange(0, 3)),
                            data.ConsumeIntegralInRange(1, 2)));
                        break;
                    case 1:
                        s.frame.Dispatch(host::PointerEvent::Motion(at));
                        break;
                    default:
                        s.frame.Dispatch(host::PointerEvent::Release(at));
                        break;
                }
                break;
            }
            case kKey:
                s.frame.Dispatch(
                    host::KeyEvent{static_cast<host::InputKey>(data.ConsumeIntegralInRange(0, 10)),
                                   Flags<unsigned char>(data.ConsumeIntegralInRange(0, 3))});
                break;
            case kResize:
                // Zero and negative sizes are included.
                s.frame.Resize(data.ConsumeIntegralInRange(-50, 3000),
                               data.ConsumeIntegralInRange(-50, 3000));
                break;
            case kScroll:
                if (auto* tree = s.Tree()) {
                    if (data.ConsumeBool()) {
                        // Signed, so it scrolls both ways; the row drawn below may lie far past
                        // the end, up to 65535.
                        tree->ScrollByRows(data.ConsumeIntegral<std::int16_t>());
                    } else {
                        tree->ScrollToRow(data.ConsumeIntegral<std::uint16_t>());
                    }
                }
                break;
            case kPaint:
                s.frame.LayoutAndPaint();
                break;
            case kDestroyPanel:
                // The pointer is kept, so later operations and the checks also meet a panel that
                // has been destroyed but not replaced.
                if (s.panel) s.panel->Destroy();
                break;
            case kCreateTabView:
                // May run while a panel is still open; s.panel then follows the view returned
                // last.
                s.OpenPanel();
                break;
            case kDestroyHandler:
                delete s.handler;
                // Both pointers are cleared, so that the checks and panel operations are skipped
                // until kCreateTabView makes a new pair. Input to the frame goes on without them.
                s.handler = nullptr;
                s.panel = nullptr;
                break;
            default:
                break;
        }
        if (s.panel) {
            // Checked after every operation, so a failure names the step that broke the list.
            const std::string broken =
                Nelvara::EventsTextViewTestHelper(Nelvara::EventsViewTestHelper::List(*s.panel))
                    .CheckInvariants(queue.Pending() == 0);
            if (!broken.empty()) Fail(broken, op);
        }
    }
    return 0;
}
