#pragma once

#include <chrono>
#include <optional>

#include "host/core/HostApi.h"

namespace host {

// Room the host keeps for blocks to come, so that a list rebuilt at the same size takes no
// allocation and no fresh pages: a tree's empty row blocks, for one. Once a large list has been
// emptied for good, that room is only held memory; ReleaseSpareMemory asks every holder for it.
class HOST_API SpareMemoryHolder {
public:
    SpareMemoryHolder(const SpareMemoryHolder&) = delete;
    SpareMemoryHolder& operator=(const SpareMemoryHolder&) = delete;

    // Frees the room kept for reuse; what is in use stays as it is.
    virtual void ReleaseSpareMemory() noexcept = 0;

protected:
    SpareMemoryHolder() noexcept;
    virtual ~SpareMemoryHolder();

private:
    friend void ReleaseSpareMemory() noexcept;

    SpareMemoryHolder* previous = nullptr;
    SpareMemoryHolder* next = nullptr;
};

// Every holder's spare room freed, then the allocator asked to return its free pages to the
// system. Runs on the UI thread, which owns the holders' room.
HOST_API void ReleaseSpareMemory() noexcept;

// A release a while from now: the allocator keeps the pages of freshly freed blocks for a second
// (a rebuild takes them again at once), and gives them back when asked only after that.
using SpareMemoryClock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kSpareMemoryWait{1100};
HOST_API void ReleaseSpareMemorySoon() noexcept;
// For the UI thread's loop: runs the release asked for once it is due at now. Returns how long
// until one is due; SpareMemoryClock::duration::max() when none is asked for.
// When the release asked for is due; none when none is asked for. For a loop that sleeps until
// its next work.
HOST_API std::optional<SpareMemoryClock::time_point> SpareMemoryReleaseDue() noexcept;
HOST_API SpareMemoryClock::duration ReleaseSpareMemoryIfDue(
    SpareMemoryClock::time_point now = SpareMemoryClock::now()) noexcept;

}  // namespace host
