#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "host/core/HostApi.h"

class Application;
class Localizer;
class Workspace;

namespace host {

class CallLog;
class CallRecorder;
class EventBuffer;
struct InterfaceRefCounts;
class MessageBoxState;
class TextShapers;
struct Environment;
class Registry;
class Stations;
class UIQueue;
class WindowRegistry;
class WorkerPool;

// The host: everything a running host keeps (the plug-in event buffer, the UI queue, ...) is
// owned here, so that a host made afresh starts from nothing and leaves nothing behind. The
// calls a module makes into the host reach the current host: the one made last and not yet
// destroyed. A host is made before any thread that reports into it starts, and destroyed after
// those threads have stopped.
class HOST_API Host {
public:
    // Becomes the current host until it is destroyed; the host current before it then is again.
    // Hosts nest: the one made last goes first.
    Host();
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The current host. There must be one: a host call with none is a fault of the program,
    // and raises std::logic_error.
    static Host& Current();
    // The current host, or null: for the calls a module makes as it is taken down, which then
    // have nothing to undo.
    static Host* Find() noexcept;

    EventBuffer& Buffer() noexcept;
    UIQueue& Queue() noexcept;
    Stations& StationTable() noexcept;
    // The module and handler factories, and the workspace's window classes and windows.
    Registry& Factories() noexcept;
    WindowRegistry& Windows() noexcept;
    ::Workspace& TheWorkspace() noexcept;
    ::Application& TheApplication() noexcept;
    MessageBoxState& Boxes() noexcept;
    ::Localizer& Localiser() noexcept;
    // Its edition, language, UI text size and view scale.
    Environment& Env() noexcept;
    CallRecorder& Calls() noexcept;
    TextShapers& Shapers() noexcept;
    InterfaceRefCounts& References() noexcept;
    // The threads that fill a module's copy of a large buffer.
    WorkerPool& Workers() noexcept;
    // When the spare memory release this host asked for is due, as ticks of the spare memory
    // clock; 0 when none is asked for.
    std::atomic<std::int64_t>& SpareMemoryDue() noexcept;

    // How often the buffer has been emptied, for a loop that lets a clear through its holds.
    std::size_t BufferClears() const;

private:
    // Counting a failable call reads the current host's call log directly.
    friend class CallLog;

    struct Parts;
    std::unique_ptr<Parts> parts;
    Host* previous;
};

}  // namespace host
