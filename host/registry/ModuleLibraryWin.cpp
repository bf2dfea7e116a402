/*
 * Loads one module library through the Win32 loader, turning paths and messages from UTF-8 to
 * UTF-16 and back at that border. The constructor sets the handle and the factory only after the
 * library has been accepted, and throws ModuleLoadError otherwise.
 */
#include <windows.h>

#include <filesystem>
#include <vector>

#include "host/core/UString.h"
#include "host/core/WideText.h"
#include "host/registry/ModuleLibrary.h"
#include "host/registry/Registry.h"

namespace host {
namespace {

// wchar_t is a 16-bit UTF-16 unit on Windows, which is what lets the text be read as char16_t. The
// length is given, so the text needs no terminator.
std::string Narrow(const wchar_t* text, std::size_t length) {
    return ToUTF8(std::u16string_view(reinterpret_cast<const char16_t*>(text), length));
}

std::string LastErrorText() {
    // Read before anything else, since a later Win32 call may replace the thread's last error.
    const DWORD error = GetLastError();
    wchar_t* message = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::string text = length ? Narrow(message, length) : "error " + std::to_string(error);
    // The system allocated the message, because of FORMAT_MESSAGE_ALLOCATE_BUFFER, and it is given
    // back with LocalFree.
    if (message) LocalFree(message);
    // System messages end in a line break, which would split the line the error is shown on.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

}  // namespace

ModuleLibrary::ModuleLibrary(const std::string& path) : path(path) {
    Registry& registry = Registry::Instance();
    // Counted before the load, because the library's static initialisers run within LoadLibraryW
    // and may register factories.
    const std::size_t registeredBefore = registry.Count();
    HMODULE library = LoadLibraryW(WideFromUTF8(path).c_str());
    if (!library) throw ModuleLoadError(path, LastErrorText());
    FARPROC symbol = GetProcAddress(library, kCreateModuleSymbol);
    // Whatever a refused library registered goes with it, since the library is unloaded.
    if (const char* why = Refusal(symbol != nullptr)) {
        registry.DropFrom(registeredBefore);
        FreeLibrary(library);
        throw ModuleLoadError(path, why);
    }
    handle = library;
    createModule = reinterpret_cast<Module::Factory>(reinterpret_cast<void*>(symbol));
}

ModuleLibrary::~ModuleLibrary() {
    Unload();
}

void ModuleLibrary::Unload() {
    if (handle) FreeLibrary(static_cast<HMODULE>(handle));
    handle = nullptr;
    createModule = nullptr;
}

std::string ModuleLibrary::DefaultPath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return LibraryFileName("nelvara");
        // A path that does not fit is cut and returns the full buffer size, so only a smaller n
        // means a whole path. Otherwise the buffer doubles, from 260 to 520 and on.
        if (n < buffer.size()) {
            const std::filesystem::path program(std::wstring(buffer.data(), n));
            const std::wstring beside =
                (program.parent_path() / WideFromUTF8(LibraryFileName("nelvara"))).native();
            return Narrow(beside.data(), beside.size());
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string ModuleLibrary::LibraryFileName(const std::string& name) {
    return name + ".dll";
}

}  // namespace host
