#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "host/core/HostApi.h"

// Within the host library only: the allocator's inline paths reach them without indirection.
#if defined(__GNUC__) && !defined(_WIN32)
#define NELVARA_HOST_INTERNAL __attribute__((visibility("hidden")))
#else
#define NELVARA_HOST_INTERNAL
#endif

namespace host {

class WorkerPool;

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
    // the arena (unless made with wanted false). Made on the thread that fills, around the
    // filling only.
    class HOST_API Filling {
    public:
        explicit Filling(bool wanted = true) noexcept;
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

    // Whether block is one of the arena's; the allocator's own test is inline, the tests'.
    static bool HoldsForTesting(const void* block) noexcept;

    // For the allocator. Filling this thread now, a block of size from the arena, or null when
    // this thread is not filling or the arena has no room (the caller then takes its own).
    static void* Allocate(std::size_t size) noexcept;
    // Whether this thread is filling now, for the allocator's fast path.
    static bool FillingHere() noexcept;
    // Whether block is the arena's (null is not), and its release when it is.
    static bool Holds(const void* block) noexcept;
    static void Release(const void* block) noexcept;
    // Gives the pages of the kept chunks back to the system.
    static void ReturnKeptChunks() noexcept;
    // For a process about to end without its teardown: the pages of every chunk go back to the
    // system at once, on the workers side by side, whatever blocks they hold, where the end of
    // the process would hand them back on one thread. No arena block may be touched after.
    static void GiveBackAllPagesAtEnd(WorkerPool& workers) noexcept;

private:
    NELVARA_HOST_INTERNAL static void* AllocateInNewChunk(std::size_t rounded) noexcept;
    NELVARA_HOST_INTERNAL static void StartRun(std::uint32_t chunk) noexcept;
};

namespace copy_arena_detail {

// The arena's address range, reserved once. Until it is, start sits where no block can be (the
// span below the top of the address space), so that a block's test needs one load.
constexpr std::uintptr_t kSpan = std::uintptr_t{16} << 30;
constexpr unsigned kChunkShift = 22;  // chunks of 4 MB
constexpr std::size_t kLargestBlock = 64 << 10;
constexpr std::size_t kAlignment = alignof(std::max_align_t);
extern NELVARA_HOST_INTERNAL std::atomic<std::uintptr_t> start;
// Whether the allocator must look closer at an allocation: 1 while a failure is planned, and 2
// for each thread filling, so that the allocator's usual path tests one word.
extern NELVARA_HOST_INTERNAL std::atomic<std::uint32_t> allocationsWatched;
constexpr std::uint32_t kFailurePlanned = 1;
constexpr std::uint32_t kThreadFilling = 2;

// No chunk: the run of a thread that has no run open.
constexpr std::uint32_t kNoRun = ~std::uint32_t{0};

// A thread's part: the chunk it fills and how many blocks it has made there, and the run of
// blocks it has freed in one chunk, not yet taken off that chunk's count.
struct ThreadArena {
    unsigned char* cursor = nullptr;
    unsigned char* end = nullptr;
    std::int64_t blocks = 0;
    std::int64_t freed = 0;
    // The allocator counts the blocks and bytes a thread takes from the arena when it is done
    // filling, rather than one by one: the blocks as each chunk is let go.
    std::int64_t uncountedBlocks = 0;
    std::int64_t uncountedBytes = 0;
    std::uint32_t chunk = 0;
    std::uint32_t freedChunk = kNoRun;  // kNoRun exactly while freed is 0
    bool filling = false;
    bool listed = false;
};
extern NELVARA_HOST_INTERNAL constinit
    __attribute__((tls_model("initial-exec"))) thread_local ThreadArena threadArena;
// The allocator's: counts a thread's blocks from the arena, as its filling ends.
NELVARA_HOST_INTERNAL void CountArenaBlocks(std::int64_t blocks, std::int64_t bytes) noexcept;

}  // namespace copy_arena_detail

inline bool CopyArena::FillingHere() noexcept {
    return copy_arena_detail::threadArena.filling;
}

inline void* CopyArena::Allocate(std::size_t size) noexcept {
    using namespace copy_arena_detail;
    ThreadArena& t = threadArena;
    if (size > kLargestBlock) return nullptr;
    const std::size_t rounded = ((size == 0 ? 1 : size) + kAlignment - 1) & ~(kAlignment - 1);
    if (static_cast<std::size_t>(t.end - t.cursor) < rounded) [[unlikely]]
        return AllocateInNewChunk(rounded);
    unsigned char* block = t.cursor;
    t.cursor += rounded;
    ++t.blocks;
    return block;
}

inline bool CopyArena::Holds(const void* block) noexcept {
    return reinterpret_cast<std::uintptr_t>(block) -
               copy_arena_detail::start.load(std::memory_order_relaxed) <
           copy_arena_detail::kSpan;
}

// One more block of the run this thread frees in one chunk, or a new run.
inline void CopyArena::Release(const void* block) noexcept {
    using namespace copy_arena_detail;
    const auto chunk = static_cast<std::uint32_t>(
        (reinterpret_cast<std::uintptr_t>(block) - start.load(std::memory_order_relaxed)) >>
        kChunkShift);
    ThreadArena& t = threadArena;
    if (t.freedChunk == chunk) [[likely]] {
        ++t.freed;
        return;
    }
    StartRun(chunk);
}

}  // namespace host
