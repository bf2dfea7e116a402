// Every host call and every allocation that the module's main paths make is made to fail in
// turn, once and from then on; after each failed run the host must get back everything it lent.
#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/plugin/ListenSocket.h"
#include "app/plugin/PluginHost.h"
#include "host/core/Allocator.h"
#include "host/core/CallLog.h"
#include "host/core/Environment.h"
#include "host/core/InterfaceRef.h"
#include "host/core/Project.h"
#include "host/events/EventBuffer.h"
#include "host/messaging/Stations.h"
#include "host/messaging/UIQueue.h"
#include "host/registry/ModuleLibrary.h"
#include "host/registry/Registry.h"
#include "host/toolkit/TreeProbe.h"
#include "host/ui/Command.h"
#include "host/ui/MessageBox.h"
#include "host/ui/WindowRegistry.h"
#include "host/ui/WorkspaceFrame.h"
#include "module/EventsHandler.h"
#include "panel/EventsCommands.h"
#include "panel/EventsView.h"
#include "tests/HostTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TreeInput.h"

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {

enum class Outcome { Completed, Null, HostError, BadAlloc, LoadError, OtherException, Terminated };

const char* OutcomeName(Outcome o) {
    switch (o) {
        case Outcome::Completed:
            return "completed";
        case Outcome::Null:
            return "null";
        case Outcome::HostError:
            return "HostError";
        case Outcome::BadAlloc:
            return "bad_alloc";
        case Outcome::LoadError:
            return "ModuleLoadError";
        case Outcome::OtherException:
            return "other exception";
        case Outcome::Terminated:
            return "terminated";
    }
    return "?";
}

enum class FailureKind { None, Call, Allocation };

struct Failure {
    FailureKind kind = FailureKind::None;
    std::uint64_t point = 0;  // 1 = the operation's first call or allocation
    bool everyAfter = false;

    std::string ToString() const {
        if (kind == FailureKind::None) return "no failure";
        return std::string(kind == FailureKind::Call ? "call " : "allocation ") +
               std::to_string(point) + (everyAfter ? " and every later one" : " once");
    }
};

using testsupport::MakeEvent;

// Texts long enough to live in the host's allocator rather than in the string itself.
void ReportEvents() {
    host::EventBuffer::Instance().ReportAll({
        MakeEvent(3, u"render queue stalled", u"frame 1200 of 4000"),
        MakeEvent(2, u"colour profile missing", u""),
        MakeEvent(1, u"plug-in loaded from cache", u"version 4.2"),
        MakeEvent(9, u"unknown severity code", u""),
    });
}

// Everything a scenario builds, and its tear-down in the order the host uses.
struct World {
    host::Project* project = nullptr;
    Handler* handler = nullptr;
    std::unique_ptr<WorkspaceFrame> frame;
    TabView* panel = nullptr;
    Nelvara::EventsView* ownPanel = nullptr;  // a panel held without a handler
    std::unique_ptr<host::ModuleLibrary> library;
    // The absolute allocation attempt that takes a factory's object memory, when there is one.
    std::uint64_t ownMemoryAttempt = 0;
    // What the run leaves to be checked once failures are off again, as checking takes memory.
    std::function<void(std::vector<std::string>& problems)> verify;

    void MakeHandler() {
        project = host::Project::Create("sweep");
        handler = Nelvara::CreateHandler(kEventsHandlerID, InterfaceRef<IProject>(project));
    }
    void OpenPanel() {
        frame = std::make_unique<WorkspaceFrame>(640, 240);
        panel = handler->CreateTabView(frame.get());
    }
    void ShowEvents() {
        ReportEvents();
        host::UIQueue::Instance().Pump();
        frame->LayoutAndPaint();
    }
    void SelectFirstRow() {
        UI_MultiColumnTree* tree = host::TreeProbe::FindTree(frame->RootNode().get());
        if (tree) tree_input::ClickRow(*tree, 0, {});
    }
};

void ResetHost() {
    host::CallLog::ClearFailure();
    host::AllocatorControl::ClearFailure();
    host::EventBuffer::Instance().Clear();
    host::UIQueue::Instance().Discard();
    host::ClearMessageBoxes();
    host::ClearWindowRegistry();
}

struct Scenario {
    const char* name;
    std::function<void(World&)> prepare;
    std::function<Outcome(World&)> run;
    // A library's load-time setup runs once per process: such runs go in a child process of
    // their own, and so does every run of the scenario, for the same start.
    bool isolated = false;
    // Failure points up to these fall in the library's load.
    std::uint64_t loadCalls = 0;
    std::uint64_t loadAllocations = 0;
};

struct HostState {
    host::AllocationStats allocation;
    host::InterfaceRefStats refs;
    std::size_t registrations = 0;
    std::size_t uniqueStations = 0;
};

HostState Capture() {
    const auto& stations = host::Stations::Instance();
    return {host::AllocatorControl::Stats(), host::GetInterfaceRefStats(),
            stations.Registrations().size(), stations.UniqueStationCount()};
}

Outcome Guarded(const std::function<Outcome()>& body) {
    try {
        return body();
    } catch (const host::HostError&) {
        return Outcome::HostError;
    } catch (const host::ModuleLoadError&) {
        return Outcome::LoadError;
    } catch (const std::bad_alloc&) {
        return Outcome::BadAlloc;
    } catch (...) {
        return Outcome::OtherException;
    }
}

void TearDown(World& w, std::vector<std::string>& problems) {
    host::CallLog::ClearFailure();
    host::AllocatorControl::ClearFailure();
    delete w.handler;
    w.handler = nullptr;
    if (w.ownPanel) {
        w.ownPanel->Destroy();
        delete w.ownPanel;
        w.ownPanel = nullptr;
    }
    w.frame.reset();
    w.library.reset();
    ResetHost();
    if (w.project) {
        // The host's own reference is all that may be left.
        if (w.project->RefCount() != 1) {
            problems.push_back("project references left: " +
                               std::to_string(w.project->RefCount() - 1));
        }
        w.project->Release();
        w.project = nullptr;
    }
}

void CompareWithBaseline(const HostState& before, std::vector<std::string>& problems) {
    const HostState after = Capture();
    if (after.allocation.liveBlocks != before.allocation.liveBlocks ||
        after.allocation.liveBytes != before.allocation.liveBytes) {
        problems.push_back(
            "allocator: " +
            std::to_string(after.allocation.liveBlocks - before.allocation.liveBlocks) +
            " blocks, " + std::to_string(after.allocation.liveBytes - before.allocation.liveBytes) +
            " bytes left");
    }
    const auto adds = after.refs.adds - before.refs.adds;
    const auto releases = after.refs.releases - before.refs.releases;
    if (adds != releases) {
        problems.push_back("InterfaceRef: " + std::to_string(adds) + " adds, " +
                           std::to_string(releases) + " releases");
    }
    for (const auto& r : host::Stations::Instance().DanglingRegistrations()) {
        problems.push_back("dangling listener " + host::ObjectName(r.listener) + " on " +
                           r.station);
    }
    if (after.registrations != before.registrations) {
        problems.push_back("station registrations: " + std::to_string(before.registrations) +
                           " before, " + std::to_string(after.registrations) + " after");
    }
    if (after.uniqueStations != before.uniqueStations) {
        problems.push_back("unique stations: " + std::to_string(before.uniqueStations) +
                           " before, " + std::to_string(after.uniqueStations) + " after");
    }
}

struct RunResult {
    Outcome outcome = Outcome::Completed;
    std::uint64_t calls = 0;        // failable calls the operation made
    std::uint64_t allocations = 0;  // allocation attempts it made
    bool expectNull = false;        // the failure took the factory's own object memory
    std::vector<std::string> problems;
};

// One run of the scenario with the given failure, in this process.
RunResult RunHere(const Scenario& s, const Failure& failure) {
    RunResult result;
    const HostState before = Capture();
    const std::size_t registeredBefore = host::Registry::Instance().Count();
    World w;
    s.prepare(w);

    const std::uint64_t calls0 = host::CallLog::FailableCallCount();
    const std::uint64_t attempts0 = host::AllocatorControl::Stats().allocations;
    if (failure.kind == FailureKind::Call)
        host::CallLog::FailCall(failure.point, failure.everyAfter);
    if (failure.kind == FailureKind::Allocation) {
        host::AllocatorControl::FailAllocation(failure.point, failure.everyAfter);
    }
    result.outcome = Guarded([&] { return s.run(w); });
    host::CallLog::ClearFailure();
    host::AllocatorControl::ClearFailure();
    if (w.verify) w.verify(result.problems);
    result.calls = host::CallLog::FailableCallCount() - calls0;
    result.allocations = host::AllocatorControl::Stats().allocations - attempts0;
    result.expectNull = failure.kind == FailureKind::Allocation && w.ownMemoryAttempt != 0 &&
                        attempts0 + failure.point == w.ownMemoryAttempt;

    // A load that failed leaves nothing registered, and its library went with it: loading it
    // again runs its setup afresh and registers both factories.
    if (result.outcome == Outcome::LoadError) {
        if (host::Registry::Instance().Count() != registeredBefore) {
            result.problems.push_back(
                "the failed load left " +
                std::to_string(host::Registry::Instance().Count() - registeredBefore) +
                " registrations");
        }
        const Outcome again = Guarded([&] {
            w.library = std::make_unique<host::ModuleLibrary>(host::ModuleLibrary::DefaultPath());
            return Outcome::Completed;
        });
        if (again != Outcome::Completed ||
            host::Registry::Instance().Count() != registeredBefore + 2) {
            result.problems.push_back(
                std::string("loading again after the failure: ") + OutcomeName(again) + ", " +
                std::to_string(host::Registry::Instance().Count() - registeredBefore) +
                " registrations");
        }
    }

    // What is left after a failure must still work: a report, its announcement and a paint.
    if (failure.kind != FailureKind::None && w.frame) {
        const Outcome after = Guarded([&] {
            ReportEvents();
            host::UIQueue::Instance().Pump();
            w.frame->LayoutAndPaint();
            return Outcome::Completed;
        });
        if (after != Outcome::Completed) {
            result.problems.push_back(
                std::string("the panel left behind failed to rebuild and paint: ") +
                OutcomeName(after));
        }
    }
    TearDown(w, result.problems);
    CompareWithBaseline(before, result.problems);
    return result;
}

// The scenarios that run in child processes: the child finds its scenario here by name.
Scenario LoadScenario() {
    return {"load", [](World&) {},
            [](World& w) {
                w.library =
                    std::make_unique<host::ModuleLibrary>(host::ModuleLibrary::DefaultPath());
                return Outcome::Completed;
            },
            true};
}

Scenario LoadAndCreateModuleScenario() {
    return {"load and CreateModule", [](World&) {},
            [](World& w) {
                w.library =
                    std::make_unique<host::ModuleLibrary>(host::ModuleLibrary::DefaultPath());
                w.ownMemoryAttempt = host::AllocatorControl::Stats().allocations + 1;
                Module* module = w.library->Export()(kEventsModuleID);
                if (!module) return Outcome::Null;
                const bool carriesID = module->GetModuleID() == kEventsModuleID;
                delete module;
                if (!carriesID) throw std::logic_error("module without its identifier");
                return Outcome::Completed;
            },
            true};
}

// What a child is asked to run: "scenario|kind|point|everyAfter" in this variable.
constexpr const char* kChildRunVariable = "NELVARA_SWEEP_CHILD_RUN";
constexpr const char* kChildTest = "FailureSweepTest.DISABLED_ChildRun";
// The child's result follows this line on its standard output.
constexpr const char* kResultMarker = "== sweep result";

// The same in a fresh child process, this test program run again for the one run: the result
// comes back on its standard output, a crash or an early end as Terminated.
RunResult RunInChild(const Scenario& s, const Failure& failure) {
    const std::string request = std::string(kChildRunVariable) + "=" + s.name + "|" +
                                std::to_string(static_cast<int>(failure.kind)) + "|" +
                                std::to_string(failure.point) + "|" +
                                (failure.everyAfter ? "1" : "0");
    const testsupport::ChildRun child = testsupport::RunChild(
        testsupport::SelfPath(),
        {std::string("--gtest_filter=") + kChildTest, "--gtest_also_run_disabled_tests"}, "",
        {request});

    RunResult result;
    const std::size_t at = child.out.find(kResultMarker);
    const std::size_t first = at == std::string::npos ? at : child.out.find('\n', at);
    if (child.status != 0 || first == std::string::npos) {
        result.outcome = Outcome::Terminated;
        return result;
    }
    std::vector<std::string> lines;
    for (std::size_t start = first + 1, end;
         (end = child.out.find('\n', start)) != std::string::npos; start = end + 1) {
        // Standard output in text mode ends Windows lines with "\r\n".
        std::string line = child.out.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
    }
    if (lines.size() < 4) {
        result.outcome = Outcome::Terminated;
        return result;
    }
    result.outcome = static_cast<Outcome>(std::stoi(lines[0]));
    result.calls = std::stoull(lines[1]);
    result.allocations = std::stoull(lines[2]);
    result.expectNull = lines[3] == "1";
    result.problems.assign(lines.begin() + 4, lines.end());
    return result;
}

RunResult Run(const Scenario& s, const Failure& failure) {
    return s.isolated ? RunInChild(s, failure) : RunHere(s, failure);
}

// What the design says the host sees for a failure: null where a factory found no memory for
// its object, the loader's ModuleLoadError where the failure hit the library's load-time setup,
// and otherwise the very exception that the host call or the allocator raised.
Outcome Expected(const Scenario& s, const Failure& failure, const RunResult& r) {
    if (r.expectNull) return Outcome::Null;
    if (failure.point <= (failure.kind == FailureKind::Call ? s.loadCalls : s.loadAllocations)) {
        return Outcome::LoadError;
    }
    return failure.kind == FailureKind::Call ? Outcome::HostError : Outcome::BadAlloc;
}

struct SweepFigures {
    std::uint64_t calls = 0;
    std::uint64_t allocations = 0;
};

// Counts the scenario's calls and allocations, then fails each of them in both modes.
// neverThrows: the operation is a destructor, so every failure must be absorbed.
SweepFigures Sweep(Scenario s, bool neverThrows = false) {
    // A first run fills the host's caches (fonts, decals, message ids), which live on.
    if (!s.isolated) Run(s, {});
    const RunResult counted = Run(s, {});
    EXPECT_EQ(counted.outcome, Outcome::Completed) << s.name;
    EXPECT_TRUE(counted.problems.empty())
        << s.name << " without failure: " << ::testing::PrintToString(counted.problems);

    SweepFigures figures{counted.calls, counted.allocations};
    for (FailureKind kind : {FailureKind::Call, FailureKind::Allocation}) {
        const std::uint64_t points =
            kind == FailureKind::Call ? counted.calls : counted.allocations;
        for (bool everyAfter : {false, true}) {
            for (std::uint64_t point = 1; point <= points; ++point) {
                const Failure failure{kind, point, everyAfter};
                const RunResult r = Run(s, failure);
                const Outcome expected = neverThrows ? Outcome::Completed : Expected(s, failure, r);
                EXPECT_EQ(OutcomeName(r.outcome), std::string(OutcomeName(expected)))
                    << s.name << ", " << failure.ToString();
                EXPECT_TRUE(r.problems.empty()) << s.name << ", " << failure.ToString() << ": "
                                                << ::testing::PrintToString(r.problems);
            }
        }
    }
    std::printf(
        "[ sweep    ] %s: %llu call and %llu allocation failure points, each failed once "
        "and from then on\n",
        s.name, static_cast<unsigned long long>(figures.calls),
        static_cast<unsigned long long>(figures.allocations));
    return figures;
}

class FailureSweepTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetHost();
        // The edition with the filter row: its popup adds calls to every panel path.
        host::SetApplicationType(13);
    }
    void TearDown() override {
        host::SetApplicationType(0);
        ResetHost();
    }
};

TEST_F(FailureSweepTest, LoadAndCreateModule) {
    // Count the load's own calls in a fresh process: a library is loaded only once per process.
    const RunResult loadOnly = RunInChild(LoadScenario(), {});
    ASSERT_EQ(loadOnly.outcome, Outcome::Completed);
    ASSERT_TRUE(loadOnly.problems.empty()) << ::testing::PrintToString(loadOnly.problems);

    Scenario s = LoadAndCreateModuleScenario();
    s.loadCalls = loadOnly.calls;
    s.loadAllocations = loadOnly.allocations;
    const SweepFigures figures = Sweep(s);
    EXPECT_GT(figures.calls, loadOnly.calls);
    EXPECT_GT(figures.allocations, 0u);
}

// The child's side of RunInChild; it runs only when asked for by name, in a child process.
TEST_F(FailureSweepTest, DISABLED_ChildRun) {
    const char* request = std::getenv(kChildRunVariable);
    if (!request) GTEST_SKIP() << "run by the sweep in a child process";
    std::vector<std::string> fields;
    for (std::string rest = request;;) {
        const std::size_t bar = rest.find('|');
        fields.push_back(rest.substr(0, bar));
        if (bar == std::string::npos) break;
        rest.erase(0, bar + 1);
    }
    ASSERT_EQ(fields.size(), 4u) << request;
    Scenario s{};
    for (const Scenario& isolated : {LoadScenario(), LoadAndCreateModuleScenario()}) {
        if (fields[0] == isolated.name) s = isolated;
    }
    ASSERT_TRUE(s.run) << "no scenario " << fields[0];
    const Failure failure{static_cast<FailureKind>(std::stoi(fields[1])), std::stoull(fields[2]),
                          fields[3] == "1"};

    const RunResult r = RunHere(s, failure);
    std::string text = std::string(kResultMarker) + "\n" +
                       std::to_string(static_cast<int>(r.outcome)) + "\n" +
                       std::to_string(r.calls) + "\n" + std::to_string(r.allocations) + "\n" +
                       (r.expectNull ? "1" : "0") + "\n";
    for (const auto& p : r.problems) text += p + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    // The run is the whole answer: no test report and no static destruction after it.
    std::fflush(stdout);
    std::_Exit(0);
}

TEST_F(FailureSweepTest, CreateHandlerAndConstruction) {
    Scenario s{"CreateHandler and construction",
               [](World& w) { w.project = host::Project::Create("sweep"); },
               [](World& w) {
                   w.ownMemoryAttempt = host::AllocatorControl::Stats().allocations + 1;
                   w.handler =
                       Nelvara::CreateHandler(kEventsHandlerID, InterfaceRef<IProject>(w.project));
                   return w.handler ? Outcome::Completed : Outcome::Null;
               }};
    const SweepFigures figures = Sweep(s);
    EXPECT_GE(figures.calls, 3u);  // the base, the window class, the title, the window
    EXPECT_GT(figures.allocations, 1u);
}

TEST_F(FailureSweepTest, CreateTabView) {
    Scenario s{"CreateTabView",
               [](World& w) {
                   w.MakeHandler();
                   w.frame = std::make_unique<WorkspaceFrame>(640, 240);
                   ReportEvents();
               },
               [](World& w) {
                   w.panel = w.handler->CreateTabView(w.frame.get());
                   return Outcome::Completed;
               }};
    const SweepFigures figures = Sweep(s);
    EXPECT_GT(figures.calls, 20u);
    EXPECT_GT(figures.allocations, 20u);
}

TEST_F(FailureSweepTest, SecondCreateTabView) {
    Scenario s{"second CreateTabView",
               [](World& w) {
                   w.MakeHandler();
                   w.OpenPanel();
                   w.ShowEvents();
               },
               [](World& w) {
                   w.panel = w.handler->CreateTabView(w.frame.get());
                   return Outcome::Completed;
               }};
    Sweep(s);
}

TEST_F(FailureSweepTest, CreateSelf) {
    Scenario s{"CreateSelf",
               [](World& w) {
                   w.frame = std::make_unique<WorkspaceFrame>(500, 300);
                   w.ownPanel = new Nelvara::EventsView(nullptr, Nelvara::EventsHandlerTag());
                   ReportEvents();
               },
               [](World& w) {
                   w.ownPanel->Create(kEventsHandlerID, u"Events", w.frame.get(), true);
                   return Outcome::Completed;
               }};
    const SweepFigures figures = Sweep(s);
    EXPECT_GT(figures.calls, 20u);
}

TEST_F(FailureSweepTest, Rebuild) {
    Scenario s{"rebuild",
               [](World& w) {
                   w.MakeHandler();
                   w.OpenPanel();
                   w.ShowEvents();
                   w.SelectFirstRow();
                   ReportEvents();
               },
               [](World&) {
                   host::UIQueue::Instance().Pump();
                   return Outcome::Completed;
               }};
    const SweepFigures figures = Sweep(s);
    EXPECT_GT(figures.allocations, 8u);  // the copied texts and the row map, at least
}

TEST_F(FailureSweepTest, Paint) {
    Scenario s{"paint",
               [](World& w) {
                   w.MakeHandler();
                   w.OpenPanel();
                   ReportEvents();
                   host::UIQueue::Instance().Pump();
               },
               [](World& w) {
                   w.frame->LayoutAndPaint();
                   return Outcome::Completed;
               }};
    const SweepFigures figures = Sweep(s);
    EXPECT_GT(figures.calls, 10u);  // the column sizing and the visible rows' cells
}

TEST_F(FailureSweepTest, ClearAll) {
    Scenario s{"Clear All",
               [](World& w) {
                   w.MakeHandler();
                   w.OpenPanel();
                   w.ShowEvents();
                   w.SelectFirstRow();
               },
               [](World& w) {
                   w.panel->ObeyCommand(Command(Nelvara::kEventsClearAllCommand));
                   host::UIQueue::Instance().Pump();
                   return Outcome::Completed;
               }};
    const SweepFigures figures = Sweep(s);
    EXPECT_GT(figures.calls, 3u);
}

TEST_F(FailureSweepTest, HandlerDestructionNeverThrows) {
    Scenario s{"the handler's destruction",
               [](World& w) {
                   w.MakeHandler();
                   w.OpenPanel();
                   w.ShowEvents();
                   w.SelectFirstRow();
               },
               [](World& w) {
                   delete w.handler;
                   w.handler = nullptr;
                   return Outcome::Completed;
               }};
    Sweep(s, /*neverThrows=*/true);
}

// A check of the events the run added, for World::verify: the buffer's events from before on
// must be a part of expected in its order, as many as the host said it took, and all of expected
// when no failure was injected during the run.
std::function<void(std::vector<std::string>&)> GainedCheck(std::size_t before, std::size_t accepted,
                                                           std::vector<std::string> expected,
                                                           bool failed) {
    return [=](std::vector<std::string>& problems) {
        if (!failed && accepted != expected.size()) {
            problems.push_back(std::to_string(accepted) + " of " + std::to_string(expected.size()) +
                               " events taken without a failure");
        }
        const auto events = host::EventBuffer::Instance().Snapshot();
        if (events.size() - before != accepted) {
            problems.push_back(std::to_string(events.size() - before) +
                               " events in the buffer for " + std::to_string(accepted) +
                               " accepted");
        }
        std::size_t next = 0;
        for (std::size_t i = before; i < events.size(); ++i) {
            const std::string text = host::ToUTF8(events[i].text);
            while (next < expected.size() && expected[next] != text) ++next;
            if (next == expected.size()) {
                problems.push_back("out of order or unknown: " + text);
                return;
            }
            ++next;
        }
    };
}

std::filesystem::path TestPlugin() {
    const char* bin = std::getenv("NELVARA_BIN");
    const std::filesystem::path dir =
        bin && *bin ? std::filesystem::path(bin) : testsupport::SelfPath().parent_path();
    return dir / "plugins" / (std::string("nelvara-test-plugin-a") + NELVARA_PLUGIN_SUFFIX);
}

void SetEnvironment(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value);
#else
    ::setenv(name, value, 1);
#endif
}

// --plugin: a plug-in library started over the open panel reports from a thread of its own and
// is stopped. A failure in a report is the plug-in's to see as a code, never the host's: what the
// reporter said it took is in the buffer, in order, and nothing else is.
TEST_F(FailureSweepTest, PluginReports) {
    SetEnvironment("NELVARA_TEST_PLUGIN_THREADS", "1");
    SetEnvironment("NELVARA_TEST_PLUGIN_EVENTS", "6");
    const std::string path = TestPlugin().string();
    Scenario s{"--plugin",
               [](World& w) {
                   w.MakeHandler();
                   w.OpenPanel();
                   w.ShowEvents();
               },
               [path](World& w) {
                   const std::size_t before = host::EventBuffer::Instance().Size();
                   const std::uint64_t failures = host::AllocatorControl::FailuresInjected();
                   app::PluginHost plugins({path});
                   plugins.Start();
                   plugins.Stop();
                   plugins.Unload();
                   std::vector<std::string> expected;
                   for (int k = 0; k < 6; ++k) expected.push_back("a 0 " + std::to_string(k));
                   expected.push_back("a stopping");
                   w.verify = GainedCheck(before, plugins.Reported(), expected,
                                          host::AllocatorControl::FailuresInjected() != failures);
                   return Outcome::Completed;
               }};
    const SweepFigures figures = Sweep(s, /*neverThrows=*/true);
    EXPECT_GE(figures.allocations, 7u);  // each report's text, at least
}

#ifndef _WIN32
// --listen: a program's lines, sent and left for the host to read as it stops. A failure while
// reading ends that connection, named; what was reported before stays, in the order sent.
TEST_F(FailureSweepTest, ListenReads) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("nelvara-sweep-" + std::to_string(::getpid()) + ".sock"))
                                 .string();
    Scenario s{
        "--listen",
        [](World& w) {
            w.MakeHandler();
            w.OpenPanel();
            w.ShowEvents();
        },
        [path](World& w) {
            const std::size_t before = host::EventBuffer::Instance().Size();
            const std::uint64_t failures = host::AllocatorControl::FailuresInjected();
            app::ListenSocket listen(path);
            std::vector<std::string> expected;
            std::string lines;
            for (int k = 0; k < 6; ++k) {
                expected.push_back("sent " + std::to_string(k));
                lines += "{\"type\":" + std::to_string(1 + k % 3) + ",\"text\":\"" +
                         expected.back() + "\",\"details\":\"line " + std::to_string(k) + "\"}\n";
            }
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            path.copy(address.sun_path, sizeof address.sun_path - 1);
            if (fd < 0 ||
                ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
                ::write(fd, lines.data(), lines.size()) != static_cast<ssize_t>(lines.size())) {
                throw std::logic_error("cannot send to " + path);
            }
            ::close(fd);
            // Read as the host stops: all of it at once, the same way every run.
            listen.Stop();
            const std::size_t gained = host::EventBuffer::Instance().Size() - before;
            w.verify = GainedCheck(before, gained, expected,
                                   host::AllocatorControl::FailuresInjected() != failures);
            if (listen.Accepted() != 1) throw std::logic_error("the program was not taken");
            return Outcome::Completed;
        }};
    const SweepFigures figures = Sweep(s, /*neverThrows=*/true);
    EXPECT_GE(figures.allocations, 6u);
}
#endif

}  // namespace
