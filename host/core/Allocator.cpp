#include "host/core/Allocator.h"

#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "host/core/CopyArena.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// Small blocks come from mimalloc, whose thread-local free lists make the many small strings,
// rows and map nodes of a large list cheap. Under a sanitizer, or under valgrind's memcheck, the
// system allocator is kept, so that the checker still sees every block.
// The build says which: NELVARA_SYSTEM_ALLOCATOR is set whenever mimalloc is not linked.
#ifndef NELVARA_SYSTEM_ALLOCATOR
#define NELVARA_SYSTEM_ALLOCATOR 0
#endif
#if !NELVARA_SYSTEM_ALLOCATOR
#include <mimalloc.h>
#include <sys/mman.h>

#include <cstring>
#endif

namespace {

#if !NELVARA_SYSTEM_ALLOCATOR
// Memcheck announces itself by its preloaded library; the choice holds for the whole process.
bool UnderMemcheck() noexcept {
    const char* preload = std::getenv("LD_PRELOAD");
    return preload && std::strstr(preload, "vgpreload_memcheck");
}

// Which allocator backs the blocks, settled on the first block. A plain byte rather than a
// function-local static, so the fast path tests it without a guard.
enum class Backing : unsigned char { kUnsettled, kMimalloc, kSystem };
std::atomic<Backing> backing{Backing::kUnsettled};

// Memory that a rebuild frees (the list's old copy, its map, its rows) is taken again by the
// same rebuild moments later; mimalloc's default returns it to the system after 25 ms, so that
// a rebuild of a large list took a page fault for every page it refilled. A second's delay
// keeps it for the next rebuild. The environment's own choice stands.
constexpr long kDecommitDelayMilliseconds = 1000;

// Whether the decommit delay is the host's to set: the environment's own choice stands.
bool HostSetsDecommitDelay() noexcept {
    static const bool hostSets = !std::getenv("MIMALLOC_DECOMMIT_DELAY");
    return hostSets;
}

[[gnu::noinline, gnu::cold]] Backing SettleBacking() noexcept {
    const Backing settled = UnderMemcheck() ? Backing::kSystem : Backing::kMimalloc;
    if (settled == Backing::kMimalloc && HostSetsDecommitDelay())
        mi_option_set(mi_option_decommit_delay, kDecommitDelayMilliseconds);
    backing.store(settled, std::memory_order_relaxed);
    return settled;
}

bool UseSystemAllocator() noexcept {
    Backing current = backing.load(std::memory_order_relaxed);
    if (current == Backing::kUnsettled) [[unlikely]]
        current = SettleBacking();
    return current == Backing::kSystem;
}
#endif

void* BackingAllocate(std::size_t size) noexcept {
#if NELVARA_SYSTEM_ALLOCATOR
    return std::malloc(size);
#else
    return UseSystemAllocator() ? std::malloc(size) : mi_malloc(size);
#endif
}

void BackingFree(void* block) noexcept {
#if NELVARA_SYSTEM_ALLOCATOR
    std::free(block);
#else
    if (UseSystemAllocator()) {
        std::free(block);
    } else {
        mi_free(block);
    }
#endif
}

// Each thread counts its own allocations without locked instructions; Stats adds the threads up.
// Only the owning thread writes its counts, so relaxed loads and stores suffice.
//
// A thread's counts live in a block of their own, and its thread-local holds only a pointer to
// it. When the thread ends, a thread-specific key's destructor is handed that pointer and retires
// the block: nothing reaches the counts through the thread's thread-local storage, whose order of
// destruction is not to be relied on (with emulated TLS, as GCC has on Windows, a thread's
// thread-locals can be freed before the destructors of its other thread-locals run). A retired
// block stays allocated, so the thread's later allocations (other destructors, say) still find
// it and go to the retired totals.
struct ThreadCounts {
    enum State : unsigned char { kUnlisted, kListed, kRetired };
    std::atomic<std::int64_t> blocks{0};
    std::atomic<std::int64_t> bytes{0};
    std::atomic<std::uint64_t> attempts{0};
    State state = kUnlisted;
};

// Where a thread's pointer starts, and where it stays if its own block cannot be made (its
// counts then go to the retired totals). Neither is ever written.
ThreadCounts unlistedCounts;
ThreadCounts unlistableCounts{0, 0, 0, ThreadCounts::kRetired};

// Initial-exec: the host library is linked, never opened late, so its thread-locals sit in the
// static block and are reached without a call. Emulated thread-locals take no model.
__attribute__((tls_model("initial-exec"))) thread_local ThreadCounts* threadCounts =
    &unlistedCounts;

void Retire(void* block) noexcept;

struct Registry {
    Registry() {
        if (pthread_key_create(&retirementKey, &Retire) != 0) throw std::bad_alloc();
    }

    std::mutex mutex;
    pthread_key_t retirementKey;
    std::vector<ThreadCounts*> live;
    // The blocks of ended threads, kept so that they stay valid for as long as the process runs.
    std::vector<ThreadCounts*> retired;
    std::atomic<std::int64_t> retiredBlocks{0};
    std::atomic<std::int64_t> retiredBytes{0};
    std::atomic<std::uint64_t> retiredAttempts{0};
};

// Never destroyed: blocks are still freed while other statics are destroyed.
Registry& TheRegistry() {
    static Registry* registry = new Registry;
    return *registry;
}

void Retire(void* block) noexcept {
    auto* counts = static_cast<ThreadCounts*>(block);
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.retiredBlocks.fetch_add(counts->blocks.exchange(0), std::memory_order_relaxed);
    registry.retiredBytes.fetch_add(counts->bytes.exchange(0), std::memory_order_relaxed);
    registry.retiredAttempts.fetch_add(counts->attempts.exchange(0), std::memory_order_relaxed);
    counts->state = ThreadCounts::kRetired;
    std::erase(registry.live, counts);
    try {
        registry.retired.push_back(counts);
    } catch (...) {
        // Without room to keep it the block is still valid, only no longer owned by anyone.
    }
}

// Makes this thread's block and lists it; throws when it cannot.
ThreadCounts* List() {
    Registry& registry = TheRegistry();
    auto counts = std::make_unique<ThreadCounts>();
    counts->state = ThreadCounts::kListed;
    std::lock_guard lock(registry.mutex);
    registry.live.push_back(counts.get());
    if (pthread_setspecific(registry.retirementKey, counts.get()) != 0) {
        registry.live.pop_back();
        throw std::bad_alloc();
    }
    return counts.release();
}

// Out of line, so the fast paths below need no saved registers for it.
[[gnu::noinline, gnu::cold]] void CountSlowly(std::int64_t blocks, std::int64_t bytes,
                                              std::uint64_t attempts) noexcept {
    // Listing takes a lock once per thread; should it fail, the thread counts as retired.
    ThreadCounts* counts = threadCounts;
    if (counts->state == ThreadCounts::kUnlisted) {
        try {
            counts = List();
        } catch (...) {
            counts = &unlistableCounts;
        }
        threadCounts = counts;
    }
    if (counts->state == ThreadCounts::kRetired) {
        Registry& registry = TheRegistry();
        registry.retiredBlocks.fetch_add(blocks, std::memory_order_relaxed);
        registry.retiredBytes.fetch_add(bytes, std::memory_order_relaxed);
        registry.retiredAttempts.fetch_add(attempts, std::memory_order_relaxed);
        return;
    }
    counts->blocks.fetch_add(blocks, std::memory_order_relaxed);
    counts->bytes.fetch_add(bytes, std::memory_order_relaxed);
    counts->attempts.fetch_add(attempts, std::memory_order_relaxed);
}

inline bool CountsListed(const ThreadCounts& counts) noexcept {
    return counts.state == ThreadCounts::kListed;
}

inline void AddBlock(std::int64_t bytes) noexcept {
    ThreadCounts& counts = *threadCounts;
    if (!CountsListed(counts)) [[unlikely]]
        return CountSlowly(1, bytes, 1);
    constexpr auto relaxed = std::memory_order_relaxed;
    counts.blocks.store(counts.blocks.load(relaxed) + 1, relaxed);
    counts.bytes.store(counts.bytes.load(relaxed) + bytes, relaxed);
    counts.attempts.store(counts.attempts.load(relaxed) + 1, relaxed);
}

// A freed block is no attempt, so its attempts count is left untouched.
inline void RemoveBlock(std::int64_t bytes) noexcept {
    ThreadCounts& counts = *threadCounts;
    if (!CountsListed(counts)) [[unlikely]]
        return CountSlowly(-1, -bytes, 0);
    constexpr auto relaxed = std::memory_order_relaxed;
    counts.blocks.store(counts.blocks.load(relaxed) - 1, relaxed);
    counts.bytes.store(counts.bytes.load(relaxed) - bytes, relaxed);
}

[[gnu::noinline, gnu::cold]] void CountFailedAttempt() noexcept {
    ThreadCounts& counts = *threadCounts;
    if (!CountsListed(counts)) return CountSlowly(0, 0, 1);
    counts.attempts.store(counts.attempts.load(std::memory_order_relaxed) + 1,
                          std::memory_order_relaxed);
}

// mimalloc keeps a freed large block's pages in its segment, where they go back to the system
// only after its delay and once their thread allocates again, or never when the segment came in
// large pages; a block of its own pages goes back when it is unmapped. The system allocator (a
// checker's, or Windows') maps such blocks of its own already.
#if NELVARA_SYSTEM_ALLOCATOR
constexpr bool PagesOfTheirOwn(std::size_t) noexcept {
    return false;
}
void* MapPages(std::size_t) noexcept {
    return nullptr;
}
void UnmapPages(void*, std::size_t) noexcept {}
#else
constexpr std::size_t kLeastPagesOfTheirOwn = std::size_t{256} << 10;

bool PagesOfTheirOwn(std::size_t size) noexcept {
    return size >= kLeastPagesOfTheirOwn && !UseSystemAllocator();
}

// Unmapping a cleared list's chunks at once would make "Clear All" wait for the system to take
// back every page, and a list filled again right after would fault each page in anew. So freed
// blocks wait here, up to a bound, to be taken again by a block of the same size, until
// ReturnFreePages hands them all back.
class FreedPages {
public:
    void* Take(std::size_t size) noexcept {
        std::lock_guard lock(mutex);
        for (std::size_t i = count; i-- > 0;) {
            if (blocks[i].size != size) continue;
            void* block = blocks[i].block;
            bytes -= size;
            blocks[i] = blocks[--count];
            return block;
        }
        return nullptr;
    }

    bool Keep(void* block, std::size_t size) noexcept {
        std::lock_guard lock(mutex);
        if (count == kMostBlocks || bytes + size > kMostBytes) return false;
        blocks[count++] = {block, size};
        bytes += size;
        return true;
    }

    void ReturnAll() noexcept {
        std::lock_guard lock(mutex);
        for (std::size_t i = 0; i < count; ++i) munmap(blocks[i].block, blocks[i].size);
        count = 0;
        bytes = 0;
    }

private:
    static constexpr std::size_t kMostBlocks = 256;
    static constexpr std::size_t kMostBytes = std::size_t{256} << 20;
    struct Block {
        void* block;
        std::size_t size;
    };
    std::mutex mutex;
    Block blocks[kMostBlocks];
    std::size_t count = 0;
    std::size_t bytes = 0;
};

FreedPages& TheFreedPages() noexcept {
    static FreedPages freed;
    return freed;
}

void* MapPages(std::size_t size) noexcept {
    if (void* kept = TheFreedPages().Take(size)) return kept;
    void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

void UnmapPages(void* block, std::size_t size) noexcept {
    if (!TheFreedPages().Keep(block, size)) munmap(block, size);
}
#endif

// A planned failure counts attempts from the moment it was planned, across threads.
std::atomic<bool> failurePlanned{false};
std::atomic<std::uint64_t> attemptsSincePlan{0};
std::atomic<std::uint64_t> failNth{0};
std::atomic<bool> failEveryAfter{false};
std::atomic<std::uint64_t> failuresInjected{0};

[[gnu::noinline, gnu::cold]] bool PlannedFailureDue() noexcept {
    const std::uint64_t attempt = attemptsSincePlan.fetch_add(1, std::memory_order_relaxed) + 1;
    const std::uint64_t nth = failNth.load(std::memory_order_relaxed);
    if (attempt == nth) return true;
    return attempt > nth && failEveryAfter.load(std::memory_order_relaxed);
}

inline bool ShouldFail() noexcept {
    if (!failurePlanned.load(std::memory_order_relaxed)) [[likely]]
        return false;
    return PlannedFailureDue();
}

[[gnu::noinline, gnu::cold]] void* FailAttempt(bool injected) noexcept {
    CountFailedAttempt();
    if (injected) failuresInjected.fetch_add(1, std::memory_order_relaxed);
    return nullptr;
}

}  // namespace

namespace {

// While a failure is planned or a thread fills from the copy arena.
[[gnu::noinline]] void* AllocateWatchedSlowly(std::size_t size) noexcept {
    if (ShouldFail()) return FailAttempt(true);
    if (host::CopyArena::FillingHere()) {
        if (void* block = host::CopyArena::Allocate(size)) {
            host::copy_arena_detail::threadArena.uncountedBytes += static_cast<std::int64_t>(size);
            return block;
        }
    }
    void* block = BackingAllocate(size == 0 ? 1 : size);
    if (!block) [[unlikely]]
        return FailAttempt(false);
    AddBlock(static_cast<std::int64_t>(size));
    return block;
}

// A block of the chunk this thread fills, with nothing to save or call, when it fits and no
// failure is planned; anything else the slow way. The chunk counts its blocks, and the filling
// adds them to the allocator's count as it ends.
void* AllocateWatched(std::size_t size, std::uint32_t watched) noexcept {
    using namespace host::copy_arena_detail;
    ThreadArena& t = threadArena;
    if ((watched & kFailurePlanned) == 0 && t.filling && size - 1 < kLargestBlock) [[likely]] {
        const std::size_t rounded = (size + kAlignment - 1) & ~(kAlignment - 1);
        unsigned char* const block = t.cursor;
        if (static_cast<std::size_t>(t.end - block) >= rounded) [[likely]] {
            t.cursor = block + rounded;
            ++t.blocks;
            t.uncountedBytes += static_cast<std::int64_t>(size);
            return block;
        }
    }
    return AllocateWatchedSlowly(size);
}

// Out of line, so that the watched path above needs no frame.
[[gnu::noinline]] void* AllocateFromBacking(std::size_t size) noexcept {
    void* block = BackingAllocate(size == 0 ? 1 : size);
    if (!block) [[unlikely]]
        return FailAttempt(false);
    AddBlock(static_cast<std::int64_t>(size));
    return block;
}

}  // namespace

void* Allocator::Allocate(std::size_t size) noexcept {
    const std::uint32_t watched =
        host::copy_arena_detail::allocationsWatched.load(std::memory_order_relaxed);
    if (watched != 0) [[unlikely]]
        return AllocateWatched(size, watched);
    return AllocateFromBacking(size);
}

void Allocator::Dispose(void* block, std::size_t size) noexcept {
    if (host::CopyArena::Holds(block)) [[unlikely]] {
        RemoveBlock(static_cast<std::int64_t>(size));
        return host::CopyArena::Release(block);
    }
    if (!block) return;
    RemoveBlock(static_cast<std::int64_t>(size));
    BackingFree(block);
}

void* Allocator::AllocatePages(std::size_t size) noexcept {
    if (!PagesOfTheirOwn(size)) return Allocate(size);
    if (ShouldFail()) [[unlikely]]
        return FailAttempt(true);
    void* block = MapPages(size);
    if (!block) [[unlikely]]
        return FailAttempt(false);
    AddBlock(static_cast<std::int64_t>(size));
    return block;
}

void Allocator::DisposePages(void* block, std::size_t size) noexcept {
    if (!PagesOfTheirOwn(size)) return Dispose(block, size);
    if (!block) return;
    RemoveBlock(static_cast<std::int64_t>(size));
    UnmapPages(block, size);
}

namespace host {

void copy_arena_detail::CountArenaBlocks(std::int64_t blocks, std::int64_t bytes) noexcept {
    if (blocks == 0) return;
    ThreadCounts& counts = *threadCounts;
    if (!CountsListed(counts))
        return CountSlowly(blocks, bytes, static_cast<std::uint64_t>(blocks));
    constexpr auto relaxed = std::memory_order_relaxed;
    counts.blocks.store(counts.blocks.load(relaxed) + blocks, relaxed);
    counts.bytes.store(counts.bytes.load(relaxed) + bytes, relaxed);
    counts.attempts.store(counts.attempts.load(relaxed) + static_cast<std::uint64_t>(blocks),
                          relaxed);
}

AllocationStats AllocatorControl::Stats() noexcept {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    AllocationStats stats{registry.retiredBlocks.load(), registry.retiredBytes.load(),
                          registry.retiredAttempts.load()};
    for (const ThreadCounts* counts : registry.live) {
        stats.liveBlocks += counts->blocks.load(std::memory_order_relaxed);
        stats.liveBytes += counts->bytes.load(std::memory_order_relaxed);
        stats.allocations += counts->attempts.load(std::memory_order_relaxed);
    }
    return stats;
}

void AllocatorControl::FailAllocation(std::uint64_t nth, bool everyAfter) noexcept {
    failurePlanned.store(false);
    copy_arena_detail::allocationsWatched.fetch_and(~copy_arena_detail::kFailurePlanned);
    failEveryAfter.store(everyAfter);
    failNth.store(nth);
    attemptsSincePlan.store(0);
    failurePlanned.store(nth != 0);
    if (nth != 0)
        copy_arena_detail::allocationsWatched.fetch_or(copy_arena_detail::kFailurePlanned);
}

void AllocatorControl::ClearFailure() noexcept {
    failurePlanned.store(false);
    copy_arena_detail::allocationsWatched.fetch_and(~copy_arena_detail::kFailurePlanned);
    failEveryAfter.store(false);
}

std::uint64_t AllocatorControl::FailuresInjected() noexcept {
    return failuresInjected.load();
}

namespace {
std::atomic<bool> returningAsFreed{false};
}  // namespace

void AllocatorControl::ReturnPagesAsFreed(bool returning) noexcept {
    // Reports call this for each event: a load settles the usual case without a locked write.
    if (returningAsFreed.load(std::memory_order_relaxed) == returning ||
        returningAsFreed.exchange(returning) == returning)
        return;
#if !NELVARA_SYSTEM_ALLOCATOR
    if (!UseSystemAllocator() && HostSetsDecommitDelay())
        mi_option_set(mi_option_decommit_delay, returning ? 0 : kDecommitDelayMilliseconds);
#endif
}

bool AllocatorControl::ReturnsPagesAsFreedForTesting() noexcept {
    return returningAsFreed.load();
}

void AllocatorControl::ReturnFreePages(void (*freeing)()) noexcept {
#if !NELVARA_SYSTEM_ALLOCATOR
    const bool delayed = !UseSystemAllocator() && HostSetsDecommitDelay();
    if (delayed) mi_option_set(mi_option_decommit_delay, 0);
#endif
    if (freeing) freeing();
#if !NELVARA_SYSTEM_ALLOCATOR
    if (!UseSystemAllocator()) {
        TheFreedPages().ReturnAll();
        host::CopyArena::ReturnKeptChunks();
        mi_collect(true);
    }
    if (delayed) mi_option_set(mi_option_decommit_delay, kDecommitDelayMilliseconds);
#endif
    returningAsFreed.store(false);
#if defined(__GLIBC__)
    // Blocks of the standard allocator (a module's own vectors, the toolkits' memory) too.
    malloc_trim(0);
#endif
}

}  // namespace host
