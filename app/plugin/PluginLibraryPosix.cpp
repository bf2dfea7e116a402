#include <dlfcn.h>

#include "app/plugin/PluginLibrary.h"

namespace app {

PluginLibrary::PluginLibrary(const std::string& path) {
    // A path without a slash would be looked up in the loader's search path; the user named a
    // file, so it is taken from the working directory as any other path is.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    // Local: one plug-in's symbols never stand in for another's.
    handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* message = ::dlerror();
        problem = message ? message : "the loader gave no reason";
    }
}

PluginLibrary::~PluginLibrary() {
    Unload();
}

void* PluginLibrary::Entry(const char* name) const {
    return handle ? ::dlsym(handle, name) : nullptr;
}

void PluginLibrary::Unload() noexcept {
    if (handle) ::dlclose(handle);
    handle = nullptr;
}

}  // namespace app
