/*
 * Loads a plug-in through the Windows loader, finds its entries, and turns the loader's error
 * codes into text for Problem.
 */
#include <windows.h>

#include "app/plugin/PluginLibrary.h"
#include "host/core/WideText.h"

namespace app {
namespace {

std::string SystemMessage(DWORD code) {
    char* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in text, hence the
    // cast and the LocalFree below.
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length ? std::string(text, length) : std::string();
    if (text) LocalFree(text);
    // System messages usually end in a full stop and a line break; both go, so that the text fits
    // inside a longer one-line message.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.')) {
        message.pop_back();
    }
    if (message.empty()) message = "error " + std::to_string(code);
    return message;
}

}  // namespace

PluginLibrary::PluginLibrary(const std::string& path) {
    HMODULE module = LoadLibraryW(host::WideFromUTF8(path).c_str());
    // The error code is read right after the failed load, before another system call can replace
    // it.
    if (!module) problem = SystemMessage(GetLastError());
    handle = reinterpret_cast<void*>(module);
}

PluginLibrary::~PluginLibrary() {
    Unload();
}

void* PluginLibrary::Entry(const char* name) const {
    if (!handle) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

// Clearing handle makes a second call, such as the destructor's, do nothing.
void PluginLibrary::Unload() noexcept {
    if (handle) FreeLibrary(static_cast<HMODULE>(handle));
    handle = nullptr;
}

}  // namespace app
