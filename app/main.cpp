// nelvara-host: loads the Events module as the host does, opens its panel in a workspace frame
// over the events given, plays the actions given, and shows the result: a table on the terminal,
// a JSON dump, a PNG and a trace of the host calls the module made.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/ActionRunner.h"
#include "app/EnvironmentError.h"
#include "app/EventsFileReader.h"
#include "app/HostSession.h"
#include "app/InputError.h"
#include "app/Options.h"
#include "app/OutputFile.h"
#include "app/PanelRenderer.h"
#include "app/StateDumper.h"
#include "app/TablePrinter.h"
#include "app/TimeLocale.h"
#include "app/TraceWriter.h"
#include "app/platform/ProcessIO.h"
#include "host/core/Allocator.h"
#include "host/core/Environment.h"
#include "host/core/Localizer.h"
#include "host/draw/Renderer.h"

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

int Run(const std::vector<std::string>& arguments) {
    // Everything the user gave is read and checked before the module is loaded, so that bad
    // input leaves no half-made output behind.
    const app::Options options = app::Options::Parse(arguments);
    if (options.help || options.version) {
        app::OutputFile out("-", options.help ? "the help" : "the version");
        out.Write(options.help ? app::Options::Help() : app::Options::VersionLine() + "\n");
        out.Commit();
        return kSuccess;
    }
    if (const auto warning = app::TimeLocale::Apply(options.locale)) Warn(*warning);
    std::vector<SDKErrors::Event> events;
    if (!options.eventsPath.empty()) {
        // A file may hold a million events: the buffer, the list's copy and the tree then take
        // hundreds of megabytes, which come faster in large pages.
        host::AllocatorControl::PreferLargePages();
        events = app::EventsFileReader::Read(options.eventsPath);
    }
    if (options.japanese) {
        try {
            host::LoadCatalogue(DataDirectory() + "/catalogues/ja.txt");
        } catch (const std::runtime_error& e) {
            throw app::EnvironmentError(e.what());
        }
    }
    std::optional<app::TraceWriter> trace;
    if (!options.tracePath.empty()) trace.emplace(options.tracePath);
    host::SetApplicationType(options.edition);
    host::SetPrimaryLanguageID(options.japanese ? kLanguage_Japanese : kLanguage_English);
    const std::string modulePath =
        options.modulePath.empty() ? host::ModuleLibrary::DefaultPath() : options.modulePath;

    // Files are renamed into place only once the whole run has succeeded.
    std::optional<app::OutputFile> png;
    if (trace) trace->Start();
    {
        app::HostSession session(modulePath, options.width, options.height);
        host::EventBuffer::Instance().ReportAll(std::move(events));
        session.OpenPanel();
        app::ActionRunner(session, Warn).Run(options.actions);

        // Looking at the panel is the host's business, not the module's.
        if (trace) trace->Pause();
        if (options.dump) {
            app::OutputFile out("-", "the dump");
            app::StateDumper::Write(session, [&](std::string_view part) { out.Write(part); });
            out.Commit();
        }
        if (!options.pngPath.empty()) {
            png.emplace(options.pngPath, "the PNG");
            app::PanelRenderer::WritePNG(session, *png);
        }
        if (!options.dump && options.pngPath.empty() && !trace) {
            app::OutputFile out("-", "the table");
            app::TablePrinter::Print(session, [&](std::string_view part) { out.Write(part); });
            out.Commit();
        }
        if (trace) trace->Resume();
    }
    if (trace) trace->Finish();
    if (png) png->Commit();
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
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const app::InputError& e) {
        return Fail(kUsageError, e.what());
    } catch (const host::NoRendererError& e) {
        // A build without a renderer (Windows) has everything but --png.
        return Fail(kEnvironmentFailed, std::string("--png: ") + e.what());
    } catch (const std::bad_alloc&) {
        return Fail(kEnvironmentFailed, "out of memory");
    } catch (const std::exception& e) {
        // Environment errors, the module that cannot be loaded or gives no panel among them.
        return Fail(kEnvironmentFailed, e.what());
    }
}
