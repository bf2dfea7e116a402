/*
 * Records window classes and windows in two lists owned by the current host. The global functions
 * log the call and pass it on to the registry; the functions in the host namespace read the lists
 * back or empty them. The lists aren't checked against each other: a window may name a type that
 * has no class.
 */
#include "host/ui/WindowRegistry.h"

#include <algorithm>

#include "host/core/CallLog.h"
#include "host/core/Host.h"

const U8String kEventsWindowTypeID = "EventsPanel";

void AddWindowClass(const U8String& windowType, const UString& handlerID, WindowClassType type) {
    host::RecordCall("AddWindowClass", [&] {
        return host::CallArgs{{"windowType", std::string(std::string_view(windowType))},
                              {"handlerID", host::ToUTF8(handlerID)},
                              {"type", std::int64_t{type}}};
    });
    host::WindowRegistry::Instance().AddClass(
        {std::string(std::string_view(windowType)), handlerID, type});
}

void AddWindow(const U8String& windowType, const unsigned long& windowID, const UString& title,
               const unsigned long& contextID) {
    host::RecordCall("AddWindow", [&] {
        return host::CallArgs{{"windowType", std::string(std::string_view(windowType))},
                              {"windowID", static_cast<std::int64_t>(windowID)},
                              {"title", host::ToUTF8(title)},
                              {"contextID", static_cast<std::int64_t>(contextID)}};
    });
    host::WindowRegistry::Instance().AddWindow(
        {std::string(std::string_view(windowType)), windowID, title, contextID});
}

void RemoveWindowClass(const U8String& windowType) noexcept {
    host::RecordInfallibleCall("RemoveWindowClass", [&] {
        return host::CallArgs{{"windowType", std::string(std::string_view(windowType))}};
    });
    // Goes through Find and not Instance, because a destructor may run when there is no host;
    // nothing is left to withdraw then.
    if (host::Host* host = host::Host::Find())
        host->Windows().RemoveClass(std::string_view(windowType));
}

namespace host {

WindowRegistry& WindowRegistry::Instance() {
    return Host::Current().Windows();
}

void WindowRegistry::AddClass(WindowClassEntry entry) {
    auto it = std::find_if(classes.begin(), classes.end(),
                           [&](const auto& c) { return c.windowType == entry.windowType; });
    // A replaced class keeps its place in the order: adding B again to A, B, C leaves B second. It
    // also keeps each type unique, which FindWindowClass relies on.
    if (it != classes.end()) {
        *it = std::move(entry);
    } else {
        classes.push_back(std::move(entry));
    }
}

void WindowRegistry::AddWindow(WindowEntry entry) {
    // No check for duplicates: the same type and id added twice give two entries.
    windows.push_back(std::move(entry));
}

void WindowRegistry::RemoveClass(std::string_view windowType) noexcept {
    // A type that has no class leaves the list as it is.
    std::erase_if(classes, [&](const auto& c) { return c.windowType == windowType; });
}

void WindowRegistry::Clear() noexcept {
    classes.clear();
    windows.clear();
}

std::vector<WindowClassEntry> WindowClasses() {
    // The caller gets a copy, which later changes to the registry don't reach.
    return WindowRegistry::Instance().Classes();
}

const WindowClassEntry* FindWindowClass(const std::string& windowType) {
    for (const auto& c : WindowRegistry::Instance().Classes()) {
        // Points into the registry's own vector, so adding, removing or clearing classes can leave
        // it dangling. Use it at once or copy the entry.
        if (c.windowType == windowType) return &c;
    }
    return nullptr;
}

std::vector<WindowEntry> Windows() {
    return WindowRegistry::Instance().Windows();
}

void ClearWindowRegistry() {
    WindowRegistry::Instance().Clear();
}

}  // namespace host
