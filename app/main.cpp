// nelvara-host: loads the Events module as the host does, opens its panel in a workspace frame
// over the events given, plays the actions given, and shows the result: a table on the terminal,
// a JSON dump, a PNG and a trace of the host calls the module made.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/ActionRunner.h"
#include "app/EventsFileReader.h"
#include "app/HostSession.h"
#include "app/InputError.h"
#include "app/Options.h"
#include "app/PanelRenderer.h"
#include "app/StateDumper.h"
#include "app/TablePrinter.h"
#include "app/TraceWriter.h"
#include "host/core/Environment.h"
#include "host/core/Localizer.h"
#include "host/core/StandardOutput.h"
#include "host/draw/Renderer.h"
#include "host/registry/Registry.h"

namespace {

// Where the project's catalogues live: NELVARA_DATA, else the source tree the program was
// built from.
std::string DataDirectory() {
    if (const char* data = std::getenv("NELVARA_DATA"); data && *data) return data;
    return NELVARA_DATA_DIR;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "nelvara-host: %s\n", message.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            std::fputs(app::Options::Usage(), stdout);
            return 0;
        }
    }

    // Everything the user gave is read and checked before the module is loaded, so that bad
    // input leaves no half-made output behind.
    app::Options options;
    std::vector<SDKErrors::Event> events;
    std::optional<app::TraceWriter> trace;
    try {
        options = app::Options::Parse(arguments);
        if (!options.eventsPath.empty()) events = app::EventsFileReader::Read(options.eventsPath);
        if (options.japanese) {
            try {
                host::LoadCatalogue(DataDirectory() + "/catalogues/ja.txt");
            } catch (const std::runtime_error& e) {
                throw app::InputError(e.what());
            }
        }
        if (!options.tracePath.empty()) trace.emplace(options.tracePath);
    } catch (const app::InputError& e) {
        return Fail(e.what());
    }
    // A feature this build lacks is refused before anything is loaded.
    if (!options.pngPath.empty() && !host::HasRenderer()) {
        std::fprintf(stderr, "nelvara-host: --png: %s\n", host::NoRendererError().what());
        return 1;
    }
    host::SetApplicationType(options.edition);
    host::SetPrimaryLanguageID(options.japanese ? kLanguage_Japanese : kLanguage_English);
    const std::string modulePath =
        options.modulePath.empty() ? host::ModuleLibrary::DefaultPath() : options.modulePath;

    std::string output;
    try {
        if (trace) trace->Start();
        {
            app::HostSession session(modulePath, options.width, options.height);
            host::EventBuffer::Instance().ReportAll(std::move(events));
            session.OpenPanel();
            app::ActionRunner(session).Run(options.actions);

            // Looking at the panel is the host's business, not the module's.
            if (trace) trace->Pause();
            if (options.dump) {
                output = app::StateDumper::Dump(session).dump(
                             2, ' ', false, nlohmann::json::error_handler_t::replace) +
                         "\n";
            }
            if (!options.pngPath.empty()) app::PanelRenderer::WritePNG(session, options.pngPath);
            if (!options.dump && options.pngPath.empty() && !trace) {
                std::ostringstream table;
                for (const auto& entry : host::Registry::Instance().Entries()) {
                    table << "registered "
                          << (entry.kind == host::RegistryEntry::Kind::Module ? "module"
                                                                              : "handler")
                          << " factory " << entry.id << '\n';
                }
                table << '\n';
                app::TablePrinter::Print(session, table);
                output = table.str();
            }
            if (trace) trace->Resume();
        }
        if (trace) trace->Finish();
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    host::MakeStandardOutputBinary();
    std::fwrite(output.data(), 1, output.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
