#include "host/core/CopyArena.h"

#include <mutex>
#include <new>
#include <vector>

#include "host/core/WorkerPool.h"

#ifndef NELVARA_SYSTEM_ALLOCATOR
#define NELVARA_SYSTEM_ALLOCATOR 0
#endif
#if !NELVARA_SYSTEM_ALLOCATOR
#include <pthread.h>
#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#endif

namespace host {

std::atomic<std::uintptr_t> copy_arena_detail::start{std::uintptr_t{0} - copy_arena_detail::kSpan};
__attribute__((tls_model("initial-exec"))) thread_local constinit copy_arena_detail::ThreadArena
    copy_arena_detail::threadArena;

std::atomic<std::uint32_t> copy_arena_detail::allocationsWatched{0};

bool CopyArena::HoldsForTesting(const void* block) noexcept {
    return Holds(block);
}

#if NELVARA_SYSTEM_ALLOCATOR

CopyArena::Filling::Filling(bool) noexcept {}
CopyArena::Filling::~Filling() {
    static_cast<void>(started);
}
CopyArena::ChunkCounts CopyArena::ChunksForTesting() noexcept {
    return {};
}
bool CopyArena::Available() noexcept {
    return false;
}
void* CopyArena::AllocateInNewChunk(std::size_t) noexcept {
    return nullptr;
}
void CopyArena::StartRun(std::uint32_t) noexcept {}
void CopyArena::ReturnKeptChunks() noexcept {}
void CopyArena::GiveBackAllPagesAtEnd(WorkerPool&) noexcept {}

#else

namespace {

using copy_arena_detail::kChunkShift;
using copy_arena_detail::ThreadArena;
constexpr std::size_t kChunkBytes = std::size_t{1} << kChunkShift;
constexpr std::size_t kChunks = copy_arena_detail::kSpan / kChunkBytes;

// Under memcheck the arena would hide the blocks from the checker, as under a sanitizer.
bool UnderMemcheck() noexcept {
    const char* preload = std::getenv("LD_PRELOAD");
    return preload && std::strstr(preload, "vgpreload_memcheck");
}

// A chunk's blocks still to be freed. Its filler adds the blocks it made when it is done with
// the chunk, and the freeing threads take their runs off: whichever brings it to 0 keeps the
// chunk. Until the filler adds, the runs take it below 0, so it cannot reach 0 early.
std::atomic<std::int64_t> liveBlocks[kChunks];

// The range is reserved without pages or commit charge: a chunk is made writable when first
// filled, and unreachable again when its pages go back.
struct Chunks {
    std::mutex mutex;
    unsigned char* base = nullptr;
    std::vector<std::uint32_t> kept;      // emptied, pages still in place
    std::vector<std::uint32_t> returned;  // emptied, pages given back
    std::uint32_t fresh = 0;              // chunks from here on were never used
    std::size_t holding = 0;
};

// Never destroyed: blocks are still freed while other statics are destroyed.
Chunks& TheChunks() noexcept {
    static Chunks* chunks = new Chunks;
    return *chunks;
}

// Reserves the range once; on failure the arena stays empty. The lists have room for every
// chunk, so that keeping or returning one never allocates.
bool Reserve(Chunks& chunks) noexcept {
    if (UnderMemcheck()) return false;
    try {
        chunks.kept.reserve(kChunks);
        chunks.returned.reserve(kChunks);
    } catch (...) {
        return false;
    }
    void* range = mmap(nullptr, copy_arena_detail::kSpan, PROT_NONE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (range == MAP_FAILED) return false;
    chunks.base = static_cast<unsigned char*>(range);
    copy_arena_detail::start.store(reinterpret_cast<std::uintptr_t>(range));
    return true;
}

// 0 not yet asked, 1 reserved, 2 not to be had.
std::atomic<unsigned char> availability{0};

bool AvailableNow() noexcept {
    const unsigned char known = availability.load(std::memory_order_acquire);
    if (known != 0) return known == 1;
    Chunks& chunks = TheChunks();
    std::lock_guard lock(chunks.mutex);
    if (availability.load() == 0) availability.store(Reserve(chunks) ? 1 : 2);
    return availability.load() == 1;
}

unsigned char* ChunkAt(const Chunks& chunks, std::uint32_t index) noexcept {
    return chunks.base + std::size_t{index} * kChunkBytes;
}

// Called with the mutex held; null when no chunk can be had.
unsigned char* TakeChunk(Chunks& chunks, std::uint32_t& index) noexcept {
    if (!chunks.kept.empty()) {
        index = chunks.kept.back();
        chunks.kept.pop_back();
    } else {
        const bool reused = !chunks.returned.empty();
        if (reused) {
            index = chunks.returned.back();
        } else if (chunks.fresh < kChunks) {
            index = chunks.fresh;
        } else {
            return nullptr;
        }
        if (mprotect(ChunkAt(chunks, index), kChunkBytes, PROT_READ | PROT_WRITE) != 0)
            return nullptr;
        if (reused) {
            chunks.returned.pop_back();
        } else {
            ++chunks.fresh;
        }
    }
    ++chunks.holding;
    return ChunkAt(chunks, index);
}

void KeepChunk(std::uint32_t index) noexcept {
    Chunks& chunks = TheChunks();
    std::lock_guard lock(chunks.mutex);
    --chunks.holding;
    chunks.kept.push_back(index);
}

void TakeOff(std::uint32_t chunk, std::int64_t count) noexcept {
    if (liveBlocks[chunk].fetch_sub(count, std::memory_order_acq_rel) == count) KeepChunk(chunk);
}

// A list frees its copy's blocks in order, so the blocks a thread frees come in runs from one
// chunk: the thread takes a run off its chunk when the run ends, at the thread's next copy,
// when the free pages go back, or when the thread ends.
void TakeOffRun(ThreadArena& t) noexcept {
    if (t.freed == 0) return;
    const std::int64_t count = t.freed;
    const std::uint32_t chunk = t.freedChunk;
    t.freed = 0;
    t.freedChunk = copy_arena_detail::kNoRun;
    TakeOff(chunk, count);
}

void TakeOffAtExit(void* t) noexcept {
    TakeOffRun(*static_cast<ThreadArena*>(t));
}

[[gnu::cold]] void ListForExit(ThreadArena& t) noexcept {
    static pthread_key_t key;
    static const bool made = pthread_key_create(&key, &TakeOffAtExit) == 0;
    t.listed = true;
    if (made) pthread_setspecific(key, &t);
}

// The filler is done with its chunk: its blocks now count, and may all be freed already.
void LetGo(ThreadArena& t) noexcept {
    if (!t.cursor) return;
    t.uncountedBlocks += t.blocks;
    const std::int64_t before = liveBlocks[t.chunk].fetch_add(t.blocks, std::memory_order_acq_rel);
    if (before + t.blocks == 0) KeepChunk(t.chunk);
    t.cursor = t.end = nullptr;
    t.blocks = 0;
}

}  // namespace

CopyArena::Filling::Filling(bool wanted) noexcept {
    ThreadArena& t = copy_arena_detail::threadArena;
    if (!wanted || t.filling || !AvailableNow()) return;
    TakeOffRun(t);
    t.filling = true;
    started = true;
    copy_arena_detail::allocationsWatched.fetch_add(copy_arena_detail::kThreadFilling);
}

CopyArena::Filling::~Filling() {
    if (!started) return;
    ThreadArena& t = copy_arena_detail::threadArena;
    LetGo(t);
    copy_arena_detail::CountArenaBlocks(t.uncountedBlocks, t.uncountedBytes);
    t.uncountedBlocks = t.uncountedBytes = 0;
    t.filling = false;
    copy_arena_detail::allocationsWatched.fetch_sub(copy_arena_detail::kThreadFilling);
}

void* CopyArena::AllocateInNewChunk(std::size_t rounded) noexcept {
    ThreadArena& t = copy_arena_detail::threadArena;
    LetGo(t);
    Chunks& chunks = TheChunks();
    unsigned char* chunk;
    std::uint32_t index = 0;
    {
        std::lock_guard lock(chunks.mutex);
        chunk = TakeChunk(chunks, index);
    }
    if (!chunk) return nullptr;
    t.cursor = chunk + rounded;
    t.end = chunk + kChunkBytes;
    t.chunk = index;
    t.blocks = 1;
    return chunk;
}

void CopyArena::StartRun(std::uint32_t chunk) noexcept {
    ThreadArena& t = copy_arena_detail::threadArena;
    TakeOffRun(t);
    t.freedChunk = chunk;
    t.freed = 1;
    if (!t.listed) ListForExit(t);
}

void CopyArena::ReturnKeptChunks() noexcept {
    TakeOffRun(copy_arena_detail::threadArena);
    Chunks& chunks = TheChunks();
    std::lock_guard lock(chunks.mutex);
    for (const std::uint32_t index : chunks.kept) {
        // Mapping anew drops the pages and their commit charge; the range stays reserved.
        void* chunk = ChunkAt(chunks, index);
        if (mmap(chunk, kChunkBytes, PROT_NONE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1, 0) == MAP_FAILED) {
            madvise(chunk, kChunkBytes, MADV_DONTNEED);
            mprotect(chunk, kChunkBytes, PROT_NONE);
        }
        chunks.returned.push_back(index);
    }
    chunks.kept.clear();
}

void CopyArena::GiveBackAllPagesAtEnd(WorkerPool& workers) noexcept {
    Chunks& chunks = TheChunks();
    std::lock_guard lock(chunks.mutex);
    const std::size_t used = std::size_t{chunks.fresh} * kChunkBytes;
    // Below a few chunks the workers' hand-off costs more than it saves.
    const std::size_t parts = used < 8 * kChunkBytes ? 1 : workers.Width();
    const auto giveBack = [&](std::size_t part) {
        const std::size_t from = used * part / parts / kChunkBytes * kChunkBytes;
        const std::size_t to = used * (part + 1) / parts / kChunkBytes * kChunkBytes;
        if (to > from) madvise(chunks.base + from, to - from, MADV_DONTNEED);
    };
    if (parts == 1) return giveBack(0);
    try {
        workers.Run(parts, giveBack);
    } catch (...) {
        giveBack(0);
    }
}

CopyArena::ChunkCounts CopyArena::ChunksForTesting() noexcept {
    TakeOffRun(copy_arena_detail::threadArena);
    Chunks& chunks = TheChunks();
    std::lock_guard lock(chunks.mutex);
    return {chunks.holding, chunks.kept.size()};
}

bool CopyArena::Available() noexcept {
    return AvailableNow();
}

#endif

}  // namespace host
