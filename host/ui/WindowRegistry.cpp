#include "host/ui/WindowRegistry.h"

#include <algorithm>

#include "host/core/CallLog.h"

const U8String kEventsWindowTypeID = "EventsPanel";

namespace {

struct Registry {
    std::vector<host::WindowClassEntry> classes;
    std::vector<host::WindowEntry> windows;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

void AddWindowClass(const U8String& windowType, const UString& handlerID, WindowClassType type) {
    host::RecordCall("AddWindowClass", [&] {
        return host::CallArgs{{"windowType", std::string(std::string_view(windowType))},
                              {"handlerID", host::ToUTF8(handlerID)},
                              {"type", std::int64_t{type}}};
    });
    auto& classes = TheRegistry().classes;
    host::WindowClassEntry entry{std::string(std::string_view(windowType)), handlerID, type};
    auto it = std::find_if(classes.begin(), classes.end(),
                           [&](const auto& c) { return c.windowType == entry.windowType; });
    if (it != classes.end()) {
        *it = std::move(entry);
    } else {
        classes.push_back(std::move(entry));
    }
}

void AddWindow(const U8String& windowType, const unsigned long& windowID, const UString& title,
               const unsigned long& contextID) {
    host::RecordCall("AddWindow", [&] {
        return host::CallArgs{{"windowType", std::string(std::string_view(windowType))},
                              {"windowID", static_cast<std::int64_t>(windowID)},
                              {"title", host::ToUTF8(title)},
                              {"contextID", static_cast<std::int64_t>(contextID)}};
    });
    TheRegistry().windows.push_back({std::string(std::string_view(windowType)), windowID, title, contextID});
}

void RemoveWindowClass(const U8String& windowType) noexcept {
    host::RecordInfallibleCall("RemoveWindowClass", [&] {
        return host::CallArgs{{"windowType", std::string(std::string_view(windowType))}};
    });
    auto& classes = TheRegistry().classes;
    std::erase_if(classes, [&](const auto& c) { return c.windowType == std::string_view(windowType); });
}

namespace host {

std::vector<WindowClassEntry> WindowClasses() { return TheRegistry().classes; }

const WindowClassEntry* FindWindowClass(const std::string& windowType) {
    for (const auto& c : TheRegistry().classes) {
        if (c.windowType == windowType) return &c;
    }
    return nullptr;
}

std::vector<WindowEntry> Windows() { return TheRegistry().windows; }

void ClearWindowRegistry() {
    TheRegistry().classes.clear();
    TheRegistry().windows.clear();
}

}  // namespace host
