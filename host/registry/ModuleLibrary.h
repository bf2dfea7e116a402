#pragma once

#include <stdexcept>
#include <string>

#include "host/core/HostApi.h"
#include "host/registry/Module.h"

namespace host {

// The decorated name under which a module library exports its factory: GCC's (Itanium) decoration,
// which its Linux and mingw-w64 builds share. A module built with Microsoft's compiler would
// export it under that compiler's decoration instead.
constexpr const char* kCreateModuleSymbol =
    "_ZN7Nelvara12CreateModuleERKNSt7__cxx1112basic_stringIDsSt11char_"
    "traitsIDsEN4host13HostAllocatorIDsEEEE";

// Why a module library could not be loaded: "cannot load module PATH: reason".
class ModuleLoadError : public std::runtime_error {
public:
    ModuleLoadError(const std::string& path, const std::string& reason)
        : std::runtime_error("cannot load module " + path + ": " + reason) {}
};

// A module library loaded as the host loads one: the library's load-time registrations run while
// it loads (dlopen, or LoadLibraryW on Windows), and its factory is found by its decorated name.
class HOST_API ModuleLibrary {
public:
    // Throws ModuleLoadError naming the path when the library or its export is missing, or when
    // its load registered no module factory under kEventsModuleID; then the registrations made
    // during the load are dropped and the library is unloaded.
    explicit ModuleLibrary(const std::string& path);
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;
    ~ModuleLibrary();

    Module::Factory Export() const noexcept { return createModule; }
    const std::string& Path() const noexcept { return path; }
    // Unloads now; the registrations it made stay, as the host never withdraws them.
    void Unload();

    // The default place of the module: beside the running executable.
    static std::string DefaultPath();
    // The file name of the shared library called name on this platform: "libname.so", or
    // "name.dll" on Windows.
    static std::string LibraryFileName(const std::string& name);

private:
    // Why a library that loaded is still no module: no export of the factory, or no module
    // factory registered while it loaded (its load-time setup failed); null when it is one.
    static const char* Refusal(bool hasExport);

    std::string path;
    void* handle = nullptr;
    Module::Factory createModule = nullptr;
};

}  // namespace host
