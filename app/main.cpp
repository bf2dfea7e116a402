// nelvara-host: loads the Events module as the host does, opens its panel in a workspace frame
// over the events given, plays the actions given, and shows the result: a table on the terminal,
// a JSON dump, a PNG and a trace of the host calls the module made.
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/cli/ActionRunner.h"
#include "app/cli/Options.h"
#include "app/cli/TimeLocale.h"
#include "app/feed/EventsFileReader.h"
#include "app/feed/FileFollower.h"
#include "app/feed/InputError.h"
#include "app/output/OutputFile.h"
#include "app/output/PanelRenderer.h"
#include "app/output/StateDumper.h"
#include "app/output/TablePrinter.h"
#include "app/output/TraceWriter.h"
#include "app/platform/LoopWaiter.h"
#include "app/platform/ProcessIO.h"
#include "app/plugin/ListenSocket.h"
#include "app/plugin/PluginHost.h"
#include "app/session/EnvironmentError.h"
#include "app/session/HostSession.h"
#include "app/session/LiveFeed.h"
#include "app/window/PanelWindow.h"
#include "host/core/Allocator.h"
#include "host/core/CopyArena.h"
#include "host/core/Environment.h"
#include "host/core/Host.h"
#include "host/core/Localizer.h"
#include "host/core/WorkerPool.h"
#include "host/draw/Renderer.h"
#include "host/events/EventBuffer.h"
#include "host/messaging/UIQueue.h"
#include "host/toolkit/UI_NodeBase.h"

namespace {

// Where the project's catalogues live: NELVARA_DATA, else the source tree the program was
// built from.
std::string DataDirectory() {
    if (const char* data = std::getenv("NELVARA_DATA"); data && *data) return data;
    return NELVARA_DATA_DIR;
}

// The exit statuses, the same on every platform.
constexpr int kSuccess = 0;
constexpr int kEnvironmentFailed = 1;
constexpr int kUsageError = 2;

int Fail(int status, const std::string& message) {
    std::fprintf(stderr, "nelvara-host: %s\n", message.c_str());
    return status;
}

void Warn(const std::string& message) {
    std::fprintf(stderr, "nelvara-host: warning: %s\n", message.c_str());
}

// SIGINT and SIGTERM end a run that stays open without a window; the handler wakes the loop
// from its sleep.
volatile std::sig_atomic_t stopRequested = 0;
std::atomic<app::LoopWaiter*> stopWaiter{nullptr};

extern "C" void RequestStop(int) {
    stopRequested = 1;
    if (app::LoopWaiter* waiter = stopWaiter.load()) waiter->Wake();
}

// The open panel without a window: the live session's loop until a stop signal, or until the
// reader of standard output goes away when the rows (printRows, when following) or the trace
// go there. Between turns it sleeps until the session has something due, the followed file
// changes or a plug-in posts to the host's queue.
void RunHeadless(app::HostSession& session, app::LiveFeed& live, bool printRows,
                 bool writesStandardOutput) {
    std::size_t printed = 0;
    app::OutputFile out("-", "the rows");
    const auto print = [&](std::string_view part) {
        out.Write(part);
        out.Flush();
    };
    if (printRows) printed = app::TablePrinter::PrintRows(session, 0, print);
    app::LoopWaiter waiter;
    if (writesStandardOutput) waiter.WatchStandardOutput();
    stopWaiter = &waiter;
    live.WakeOnPost([&waiter] { waiter.Wake(); });
    const auto stopping = [&waiter] {
        return stopRequested || app::OutputFile::ReaderGone() || waiter.StandardOutputGone();
    };
    while (!stopping()) {
        if (live.Tick() && printRows)
            printed = app::TablePrinter::PrintRows(session, printed, print);
        if (stopping()) break;
        // Followed standard input that has ended brings nothing more: its last rows are shown
        // and the run ends as a read of it would.
        if (live.InputEnded()) {
            live.Finish();
            if (printRows) app::TablePrinter::PrintRows(session, printed, print);
            break;
        }
        waiter.Wait(live.ChangeDescriptor(), live.NextDue());
    }
    live.WakeOnPost(nullptr);
    stopWaiter = nullptr;
    out.Commit();
}

// The byte before offset in the file at path; none when it cannot be read.
std::optional<char> ByteBefore(const std::string& path, std::uint64_t offset) {
    if (offset == 0) return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    char byte = 0;
    if (!file.seekg(static_cast<std::streamoff>(offset - 1)) || !file.get(byte)) {
        return std::nullopt;
    }
    return byte;
}

// A followed file is read as it is followed: a malformed line is named and skipped (and counted
// in skipped), a last line waits for its line feed, and a file that is not there yet is waited
// for; standard input and a FIFO are read as they arrive. What the file holds now goes into
// events.
app::FileFollower StartFollowing(const std::string& path, host::EventBatch& events,
                                 std::size_t& skipped) {
    app::FileFollower::CheckFollowable(path);
    std::error_code ec;
    // A file that is there and ends with a line feed is read as any events file is, on several
    // threads into one batch, and followed from its end: as fast, and its memory goes back
    // after "Clear All" as that of an opened file does. One still being written (an unfinished
    // last line, even one that arrived during the read) is left to the follower from its start.
    if (path != "-" && std::filesystem::is_regular_file(path, ec)) {
        std::vector<std::string> messages;
        app::EventsFileReader::Position end;
        host::EventBatch read = app::EventsFileReader::ReadBatch(
            path, &end, [&messages](const std::string& message) { messages.push_back(message); });
        if (ByteBefore(path, end.offset) == '\n') {
            for (const std::string& message : messages) {
                std::fprintf(stderr, "nelvara-host: %s\n", message.c_str());
            }
            skipped = messages.size();
            events = std::move(read);
            return app::FileFollower(path, end);
        }
    }
    app::FileFollower follower(path);
    if (follower.Waiting())
        std::fprintf(stderr, "nelvara-host: waiting for %s to appear\n", path.c_str());
    app::FileFollower::Appended first = follower.Poll();
    for (const std::string& error : first.errors) {
        std::fprintf(stderr, "nelvara-host: %s\n", error.c_str());
    }
    events = std::move(first.events);
    return follower;
}

// A run that stays open without a window ends on SIGINT or SIGTERM, also one that comes while
// the module is still loading. A window needs its display before anything else is done.
void PrepareSurroundings(const app::Options& options) {
    if (options.StaysOpen() && !options.window) {
        std::signal(SIGINT, RequestStop);
        std::signal(SIGTERM, RequestStop);
    }
    if (options.window) {
        std::string reason;
        if (!app::window::OpenDisplay(reason)) throw app::EnvironmentError(reason);
    }
    if (const auto warning = app::TimeLocale::Apply(options.locale)) Warn(*warning);
}

// The events the panel opens on: a followed file as it is now, or the whole events file.
struct OpeningEvents {
    host::EventBatch events;
    std::optional<app::FileFollower> follower;
    std::size_t skippedLines = 0;
};

OpeningEvents ReadEvents(const app::Options& options) {
    OpeningEvents opening;
    // Standard input or a FIFO in the window is shown as it arrives, as if followed.
    if (options.follow ||
        (options.window && app::FileFollower::ArrivesAsStream(options.eventsPath))) {
        opening.follower = StartFollowing(options.eventsPath, opening.events, opening.skippedLines);
    } else if (!options.eventsPath.empty()) {
        // A person looking at a damaged log wants its good events: the window skips the bad
        // lines, naming each, and so does a run asked to.
        app::EventsFileReader::SkipLine skip;
        if (options.window || options.skipBadLines) {
            skip = [&opening](const std::string& message) {
                ++opening.skippedLines;
                std::fprintf(stderr, "nelvara-host: %s\n", message.c_str());
            };
        }
        opening.events = app::EventsFileReader::ReadBatch(options.eventsPath, nullptr, skip);
    }
    return opening;
}

// The host as the user asked for it: its edition, its language and its scale. Drawn with no
// window, the panel takes the system's scale; a window sets its monitor's.
float SetUpHost(const app::Options& options) {
    if (options.japanese) {
        try {
            host::LoadCatalogue(DataDirectory() + "/catalogues/ja.txt");
        } catch (const std::runtime_error& e) {
            throw app::EnvironmentError(e.what());
        }
    }
    host::SetApplicationType(options.edition);
    host::SetPrimaryLanguageID(options.japanese ? kLanguage_Japanese : kLanguage_English);
    const float scale = host::SystemScaleFactor();
    host::SetViewScaleFactor(scale);
    return scale;
}

bool StaysOpen(const app::Options& options) {
    return options.StaysOpen();
}

// What reports into the host while the panel is open, apart from the live loop's own: the
// plug-ins given and the programs connected to the socket.
struct Reporters {
    app::PluginHost plugins;
    std::optional<app::ListenSocket> listener;
};

// The panel stays open: in the window, or headless until a stop signal. Returns the line that
// says the window's display went away, or nothing.
std::string KeepOpen(app::HostSession& session, const app::Options& options, OpeningEvents& opening,
                     Reporters& reporters) {
    std::string windowLost;
    app::LiveFeed live(session, options.live, std::move(opening.follower), std::cerr);
    reporters.plugins.Start();
    if (reporters.listener) reporters.listener->Start();
    if (options.window) {
        windowLost = app::window::PanelWindow(session, live, opening.skippedLines).Run();
    } else {
        RunHeadless(session, live, options.follow, options.follow || options.tracePath == "-");
    }
    // The plug-ins stop and what they reported is delivered before anything is written.
    reporters.plugins.Stop();
    if (reporters.listener) reporters.listener->Stop();
    live.Finish();
    return windowLost;
}

// What the user asked to see of the panel. The PNG is renamed into place only once the whole
// run has succeeded, so it goes to png.
void WriteOutputs(app::HostSession& session, const app::Options& options, bool traced, float scale,
                  std::optional<app::OutputFile>& png) {
    const auto dump = [&session](app::OutputFile& out) {
        app::StateDumper::Write(session, [&](std::string_view part) { out.Write(part); });
        out.Commit();
    };
    if (options.dump) {
        app::OutputFile out("-", "the dump");
        dump(out);
    }
    if (!options.pngPath.empty()) {
        png.emplace(options.pngPath, "the PNG");
        app::PanelRenderer::WritePNG(session, *png, !options.window, scale);
    }
    if (!options.dumpOnExitPath.empty()) {
        app::OutputFile out(options.dumpOnExitPath, "the exit dump");
        dump(out);
    }
    if (!options.dump && options.pngPath.empty() && !traced && !StaysOpen(options)) {
        app::OutputFile out("-", "the table");
        app::TablePrinter::Print(session, [&](std::string_view part) { out.Write(part); });
        out.Commit();
    }
}

// Every output file is checked before the run, which may be long, so that a result is never
// lost at its end for want of a folder.
void CheckOutputs(const app::Options& options) {
    if (!options.pngPath.empty()) app::OutputFile::Check(options.pngPath, "the PNG");
    if (!options.tracePath.empty()) app::OutputFile::Check(options.tracePath, "the trace");
    if (!options.dumpOnExitPath.empty()) {
        app::OutputFile::Check(options.dumpOnExitPath, "the exit dump");
    }
}

// Ends a run that has written everything at once: the system takes the process's memory back
// whole, far sooner than the session, the module, the list and the buffer hand back their
// millions of blocks one by one. Only where nothing more is to be seen of the run: a trace
// records the module's last calls, and a checker or the allocation sweep needs the whole teardown.
// The pages of the list's copy go back first on the host's workers, a third of what the system
// would otherwise take back on this thread alone.
[[noreturn]] void EndNow(int status) {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    if (host::Host* host = host::Host::Find())
        host::CopyArena::GiveBackAllPagesAtEnd(host->Workers());
    std::_Exit(status);
}

int Run(const std::vector<std::string>& arguments, bool carefulTeardown) {
    if (arguments.empty()) {
        std::fputs(app::Options::Usage().c_str(), stderr);
        return kUsageError;
    }
    // Everything the user gave is read and checked before the module is loaded, so that bad
    // input leaves no half-made output behind.
    const app::Options options = app::Options::Parse(arguments);
    if (options.help || options.version) {
        app::OutputFile out("-", options.help ? "the help" : "the version");
        out.Write(options.help ? app::Options::Help() : app::Options::VersionLine() + "\n");
        out.Commit();
        return kSuccess;
    }
    if (!options.sendPath.empty()) {
        app::ListenSocket::Send(options.sendPath);
        return kSuccess;
    }
    // The socket is made before any other thread runs, and before anything slow: a second
    // program on the same path fails at once.
    Reporters reporters{app::PluginHost(options.pluginPaths), std::nullopt};
    if (!options.listenPath.empty()) reporters.listener.emplace(options.listenPath);
    CheckOutputs(options);
    PrepareSurroundings(options);
    OpeningEvents opening = ReadEvents(options);
    // The host the session will own, set up before the module is loaded into it.
    auto ownHost = std::make_unique<host::Host>();
    const float scale = SetUpHost(options);
    std::optional<app::TraceWriter> trace;
    if (!options.tracePath.empty()) trace.emplace(options.tracePath);
    const std::string modulePath =
        options.modulePath.empty() ? host::ModuleLibrary::DefaultPath() : options.modulePath;

    std::optional<app::OutputFile> png;
    std::string windowLost;
    if (trace) trace->Start();
    // The session outlives whatever its run throws until that is replaced by the program's own.
    std::optional<app::HostSession> sessionHolder;
    try {
        app::HostSession& session =
            sessionHolder.emplace(std::move(ownHost), modulePath, options.width, options.height);
        // The file's events go into the buffer as the reader holds them, and are announced
        // before the panel opens, as they would be in a host that has been running: the list
        // takes them when it is made, and rebuilds once rather than twice.
        host::EventBuffer::Instance().ReportAll(std::move(opening.events));
        host::UIQueue::Instance().Pump();
        session.OpenPanel();
        app::ActionRunner(session, Warn).Run(options.actions);
        if (StaysOpen(options)) windowLost = KeepOpen(session, options, opening, reporters);

        // Looking at the panel is the host's business, not the module's.
        if (trace) trace->Pause();
        WriteOutputs(session, options, trace.has_value(), scale, png);
        if (trace) trace->Resume();
        // The plug-ins' code goes once nothing more is asked of it.
        reporters.plugins.Unload();
    } catch (...) {
        // Nothing reports into a session that is going.
        reporters.plugins.Unload();
        if (reporters.listener) reporters.listener->Stop();
        app::HostSession::RethrowAsOwn();
    }
    if (!carefulTeardown && !trace && !StaysOpen(options)) {
        if (png) png->Commit();
        EndNow(kSuccess);
    }
    sessionHolder.reset();
    if (trace) trace->Finish();
    if (png) png->Commit();
    // A window whose display went away has still written everything, and then says so.
    if (!windowLost.empty()) return Fail(kEnvironmentFailed, windowLost);
    return kSuccess;
}

}  // namespace

// The whole-program failure sweep runs the program with NELVARA_FAIL_ALLOCATION_FOR_TESTING=N:
// the Nth allocation from the start of main fails. On the way out the program then says, as its
// last line on standard error, how many allocations it tried and how many failed.
class AllocationFailureForTesting {
public:
    AllocationFailureForTesting() {
        const char* nth = std::getenv("NELVARA_FAIL_ALLOCATION_FOR_TESTING");
        if (!nth || !*nth) return;
        armed = true;
        start = host::AllocatorControl::Stats().allocations;
        host::AllocatorControl::FailAllocation(std::strtoull(nth, nullptr, 10));
    }
    AllocationFailureForTesting(const AllocationFailureForTesting&) = delete;
    bool Armed() const noexcept { return armed; }
    AllocationFailureForTesting& operator=(const AllocationFailureForTesting&) = delete;
    ~AllocationFailureForTesting() {
        if (!armed) return;
        std::fprintf(
            stderr, "allocations for testing: %llu tried, %llu failed\n",
            static_cast<unsigned long long>(host::AllocatorControl::Stats().allocations - start),
            static_cast<unsigned long long>(host::AllocatorControl::FailuresInjected()));
    }

private:
    bool armed = false;
    std::uint64_t start = 0;
};

int main(int argc, char** argv) {
    app::ProcessIO::IgnoreBrokenPipe();
    app::ProcessIO::UseBinaryStandardOutput();
    const AllocationFailureForTesting sweep;
    try {
        return Run(std::vector<std::string>(argv + 1, argv + argc),
                   sweep.Armed() || app::ProcessIO::CheckerWatches());
    } catch (const app::InputError& e) {
        return Fail(kUsageError, e.what());
    } catch (const std::bad_alloc&) {
        return Fail(kEnvironmentFailed, "out of memory");
    } catch (const std::exception& e) {
        // Environment errors, the module that cannot be loaded or gives no panel among them.
        return Fail(kEnvironmentFailed, e.what());
    }
}
