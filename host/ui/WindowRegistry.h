#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/core/HostApi.h"
#include "host/core/UString.h"

// What kind of window a window class makes.
enum WindowClassType {
    kWindowClassType_Document = 0,
    kWindowClassType_Panel = 1,
};

// The Events window's type, and the identifiers of a handler's one default window.
extern HOST_API const U8String kEventsWindowTypeID;
inline constexpr unsigned long kDefaultWindowID = 1;
inline constexpr unsigned long kDefaultWindowContextID = 0;

// The workspace's window registry: a window class ties a window type to the handler that makes
// its panel; a window is an entry of that type in the workspace's Window menu.
HOST_API void AddWindowClass(const U8String& windowType, const UString& handlerID,
                             WindowClassType type);
HOST_API void AddWindow(const U8String& windowType, const unsigned long& windowID,
                        const UString& title, const unsigned long& contextID);
// Withdraws the class and leaves its windows registered. Called from destructors: never raises.
HOST_API void RemoveWindowClass(const U8String& windowType) noexcept;

namespace host {

struct WindowClassEntry {
    std::string windowType;
    UString handlerID;
    WindowClassType type = kWindowClassType_Document;
};

struct WindowEntry {
    std::string windowType;
    unsigned long windowID = 0;
    UString title;
    unsigned long contextID = 0;
};

// The workspace's window classes (a type added again replaces its class) and windows, in order.
class HOST_API WindowRegistry {
public:
    // The current host's registry.
    static WindowRegistry& Instance();

    WindowRegistry() = default;
    WindowRegistry(const WindowRegistry&) = delete;
    WindowRegistry& operator=(const WindowRegistry&) = delete;

    void AddClass(WindowClassEntry entry);
    void AddWindow(WindowEntry entry);
    void RemoveClass(std::string_view windowType) noexcept;
    const std::vector<WindowClassEntry>& Classes() const noexcept { return classes; }
    const std::vector<WindowEntry>& Windows() const noexcept { return windows; }
    void Clear() noexcept;

private:
    std::vector<WindowClassEntry> classes;
    std::vector<WindowEntry> windows;
};

// The current host's classes and windows.
HOST_API std::vector<WindowClassEntry> WindowClasses();
HOST_API const WindowClassEntry* FindWindowClass(const std::string& windowType);
HOST_API std::vector<WindowEntry> Windows();
HOST_API void ClearWindowRegistry();

}  // namespace host
