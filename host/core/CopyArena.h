#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "host/core/HostApi.h"

namespace host {

// Blocks for the texts of a copy of the event buffer. A copy of a large buffer takes a block for
// nearly every text and the list frees them all at its next rebuild or its clear; from the
// arena a block is a bump of a pointer in a large chunk of the filling thread's own, and freeing
// it only counts it off its chunk, which is kept whole for the next copy once its last block is
// freed. The allocator counts every arena block as it counts any other, and gives the kept
// chunks back to the system with its free pages. Under the system allocator (a checker's, or
// Windows') there is no arena and the blocks are the allocator's own.
class HOST_API CopyArena {
public:
    // While one lives, the small blocks this thread takes through Allocator::Allocate come from
    // the arena. Made on the thread that fills, around the filling only.
    class Filling {
    public:
        Filling() noexcept;
        ~Filling();
        Filling(const Filling&) = delete;
        Filling& operator=(const Filling&) = delete;

    private:
        bool started = false;
    };

    struct ChunkCounts {
        std::size_t holding = 0;  // chunks with blocks in them, or being filled
        std::size_t kept = 0;     // emptied chunks whose pages are kept for the next copy
    };
    static ChunkCounts ChunksForTesting() noexcept;
    // Whether blocks come from the arena at all in this process.
    static bool Available() noexcept;

    // For the allocator. Filling this thread now, a block of size from the arena, or null when
    // this thread is not filling or the arena has no room (the caller then takes its own).
    static void* Allocate(std::size_t size) noexcept;
    // Whether this thread is filling now, for the allocator's fast path.
    static bool FillingHere() noexcept;
    // Whether block lies in the arena, so that Release and not the backing allocator frees it.
    static bool Holds(const void* block) noexcept;
    static void Release(const void* block) noexcept;
    // Gives the pages of the kept chunks back to the system.
    static void ReturnKeptChunks() noexcept;
};

namespace copy_arena_detail {
// The arena's address range, reserved once. Until it is, start sits where no block can be (the
// span below the top of the address space), so that Holds needs one load and no other test.
// The host library's own: the allocator alone asks whether a block is the arena's.
constexpr std::uintptr_t kSpan = std::uintptr_t{16} << 30;
extern std::atomic<std::uintptr_t> start;
// Whether this thread is filling: a Filling lives on it.
extern __attribute__((tls_model("initial-exec"))) thread_local bool filling;
}  // namespace copy_arena_detail

inline bool CopyArena::FillingHere() noexcept {
    return copy_arena_detail::filling;
}

inline bool CopyArena::Holds(const void* block) noexcept {
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    return address - copy_arena_detail::start.load(std::memory_order_relaxed) <
           copy_arena_detail::kSpan;
}

}  // namespace host
