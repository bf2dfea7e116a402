/*
 * Loads one module library through the POSIX loader and looks up the symbol of its factory. The
 * constructor either finishes with the library open or throws ModuleLoadError with it closed; from
 * then on the object holds the library until Unload or destruction.
 */
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "host/registry/ModuleLibrary.h"
#include "host/registry/Registry.h"

namespace host {

ModuleLibrary::ModuleLibrary(const std::string& path) : path(path) {
    Registry& registry = Registry::Instance();
    // Counted before dlopen, since the library's static initialisers run inside that call and may
    // register factories: with 5 entries before and 7 after, a refusal drops positions 5 and 6.
    const std::size_t registeredBefore = registry.Count();
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // The loader's reason usually starts with the path, which the error names already.
        const char* reason = dlerror();
        std::string why = reason ? reason : "unknown error";
        if (why.starts_with(path + ": ")) why.erase(0, path.size() + 2);
        throw ModuleLoadError(path, why);
    }
    void* symbol = dlsym(handle, kCreateModuleSymbol);
    // Whatever a refused library registered goes with it, since the library is unloaded.
    if (const char* why = Refusal(symbol != nullptr)) {
        // The entries go before the library is closed, as they may point at code inside it.
        registry.DropFrom(registeredBefore);
        dlclose(handle);
        handle = nullptr;
        throw ModuleLoadError(path, why);
    }
    createModule = reinterpret_cast<Module::Factory>(symbol);
}

ModuleLibrary::~ModuleLibrary() {
    Unload();
}

void ModuleLibrary::Unload() {
    if (handle) dlclose(handle);
    // With the handle null a second call does nothing, as when the destructor follows an explicit
    // Unload.
    handle = nullptr;
    createModule = nullptr;
}

std::string ModuleLibrary::DefaultPath() {
    char buffer[PATH_MAX];
    // readlink writes no terminator, so one byte of the buffer is held back for it.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0) return LibraryFileName("nelvara");
    buffer[n] = '\0';
    return (std::filesystem::path(buffer).parent_path() / LibraryFileName("nelvara")).string();
}

std::string ModuleLibrary::LibraryFileName(const std::string& name) {
    return "lib" + name + ".so";
}

}  // namespace host
