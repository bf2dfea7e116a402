#pragma once

#include <string>

namespace app {

// A plug-in library loaded into the program: dlopen on POSIX, LoadLibraryW on Windows. Unloaded
// when destroyed.
class PluginLibrary {
public:
    // Loads the library at path; on failure Loaded is false and Problem says why, in the loader's
    // words.
    explicit PluginLibrary(const std::string& path);
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;
    ~PluginLibrary();

    bool Loaded() const noexcept { return handle != nullptr; }
    const std::string& Problem() const noexcept { return problem; }
    // The exported entry called name; null when the library has none.
    void* Entry(const char* name) const;
    void Unload() noexcept;

private:
    void* handle = nullptr;
    std::string problem;
};

}  // namespace app
