// nelvara-host: loads the Events module as the host does and reports what it registered.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <typeinfo>

#include "host/registry/ModuleLibrary.h"
#include "host/registry/Registry.h"

int main(int argc, char** argv) {
    std::string modulePath = host::ModuleLibrary::DefaultPath();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--module") == 0 && i + 1 < argc) {
            modulePath = argv[++i];
        } else {
            std::fprintf(stderr, "nelvara-host: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    try {
        host::ModuleLibrary library(modulePath);
        for (const auto& entry : host::Registry::Instance().Entries()) {
            std::printf("registered %s factory %s\n",
                        entry.kind == host::RegistryEntry::Kind::Module ? "module" : "handler",
                        entry.id.c_str());
        }
        std::unique_ptr<Module> viaExport(library.Export()(kEventsModuleID));
        Module::Factory registered = host::Registry::Instance().FindModuleFactory(kEventsModuleID);
        std::unique_ptr<Module> viaRegistry(registered ? registered(kEventsModuleID) : nullptr);
        if (!viaExport || !viaRegistry) {
            std::fprintf(stderr, "nelvara-host: %s: the module factory gave no module\n",
                         modulePath.c_str());
            return 2;
        }
        std::printf("module %s created through the export and through the registry\n",
                    host::ToUTF8(viaExport->GetModuleID()).c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "nelvara-host: %s\n", e.what());
        return 2;
    }
    return 0;
}
