#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "host/registry/ModuleLibrary.h"

namespace host {

ModuleLibrary::ModuleLibrary(const std::string& path) : path(path) {
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        throw ModuleLoadError(path + ": cannot load the module: " + (why ? why : "unknown error"));
    }
    void* symbol = dlsym(handle, kCreateModuleSymbol);
    if (!symbol) {
        dlclose(handle);
        handle = nullptr;
        throw ModuleLoadError(path + ": the module has no export " + kCreateModuleSymbol);
    }
    createModule = reinterpret_cast<Module::Factory>(symbol);
}

ModuleLibrary::~ModuleLibrary() {
    Unload();
}

void ModuleLibrary::Unload() {
    if (handle) dlclose(handle);
    handle = nullptr;
    createModule = nullptr;
}

std::string ModuleLibrary::DefaultPath() {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0) return LibraryFileName("nelvara");
    buffer[n] = '\0';
    return (std::filesystem::path(buffer).parent_path() / LibraryFileName("nelvara")).string();
}

std::string ModuleLibrary::LibraryFileName(const std::string& name) {
    return "lib" + name + ".so";
}

}  // namespace host
