#include "host/core/CopyArena.h"

#include <mutex>
#include <new>
#include <vector>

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
__attribute__((tls_model("initial-exec"))) thread_local bool copy_arena_detail::filling = false;

#if NELVARA_SYSTEM_ALLOCATOR

CopyArena::Filling::Filling() noexcept {}
CopyArena::Filling::~Filling() {}
CopyArena::ChunkCounts CopyArena::ChunksForTesting() noexcept {
    return {};
}
bool CopyArena::Available() noexcept {
    return false;
}
void* CopyArena::Allocate(std::size_t) noexcept {
    return nullptr;
}
void CopyArena::Release(const void*) noexcept {}
void CopyArena::ReturnKeptChunks() noexcept {}

#else

namespace {

// Chunks of 4 MB in 16 GB of address space, reserved without pages or commit charge: a chunk
// is made writable when first filled, and made unreachable again when its pages go back.
constexpr std::size_t kChunkShift = 22;
constexpr std::size_t kChunkBytes = std::size_t{1} << kChunkShift;
constexpr std::size_t kChunks = copy_arena_detail::kSpan / kChunkBytes;
// Larger blocks are rare in a copy and would waste a chunk's tail; they take the allocator's.
constexpr std::size_t kLargestBlock = 64 << 10;
constexpr std::size_t kAlignment = alignof(std::max_align_t);

// Under memcheck the arena would hide the blocks from the checker, as under a sanitizer.
bool UnderMemcheck() noexcept {
    const char* preload = std::getenv("LD_PRELOAD");
    return preload && std::strstr(preload, "vgpreload_memcheck");
}

// A chunk's blocks still to be freed. Its filler adds the blocks it made when it is done with
// the chunk, and every release takes one off: whichever of them brings it to 0 keeps the chunk.
// Until the filler adds, releases take it below 0, so it cannot reach 0 early.
std::atomic<std::int64_t> liveBlocks[kChunks];

struct Chunks {
    std::mutex mutex;
    bool settled = false;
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

// Called with the mutex held. Reserves the range once; on failure the arena stays empty.
bool Settle(Chunks& chunks) noexcept {
    if (chunks.settled) return chunks.base != nullptr;
    chunks.settled = true;
    if (UnderMemcheck()) return false;
    try {
        chunks.kept.reserve(kChunks);
        chunks.returned.reserve(kChunks);
    } catch (...) {
        return false;
    }
    void* range = mmap(nullptr, kChunks * kChunkBytes, PROT_NONE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (range == MAP_FAILED) return false;
    chunks.base = static_cast<unsigned char*>(range);
    copy_arena_detail::start.store(reinterpret_cast<std::uintptr_t>(range));
    return true;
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
        if (!chunks.returned.empty()) {
            index = chunks.returned.back();
        } else if (chunks.fresh < kChunks) {
            index = chunks.fresh;
        } else {
            return nullptr;
        }
        if (mprotect(ChunkAt(chunks, index), kChunkBytes, PROT_READ | PROT_WRITE) != 0)
            return nullptr;
        if (!chunks.returned.empty()) {
            chunks.returned.pop_back();
        } else {
            ++chunks.fresh;
        }
    }
    ++chunks.holding;
    return ChunkAt(chunks, index);
}

// The kept list has room for every chunk, so keeping never allocates.
void KeepChunk(std::uint32_t index) noexcept {
    Chunks& chunks = TheChunks();
    std::lock_guard lock(chunks.mutex);
    --chunks.holding;
    chunks.kept.push_back(index);
}

// Whether the range is reserved: 0 not yet asked, 1 yes, 2 no.
std::atomic<unsigned char> availability{0};

bool AvailableNow() noexcept {
    const unsigned char known = availability.load(std::memory_order_acquire);
    if (known != 0) return known == 1;
    Chunks& chunks = TheChunks();
    std::lock_guard lock(chunks.mutex);
    const bool available = Settle(chunks);
    availability.store(available ? 1 : 2, std::memory_order_release);
    return available;
}

// The chunk a thread fills, and how many blocks it has made in it.
struct Filler {
    unsigned char* cursor = nullptr;
    unsigned char* end = nullptr;
    std::int64_t blocks = 0;
    std::uint32_t chunk = 0;
};

__attribute__((tls_model("initial-exec"))) thread_local Filler filler;

// The filler is done with its chunk: its blocks now count, and may all be freed already.
void LetGo(Filler& f) noexcept {
    if (!f.cursor) return;
    const std::int64_t before = liveBlocks[f.chunk].fetch_add(f.blocks, std::memory_order_acq_rel);
    if (before + f.blocks == 0) KeepChunk(f.chunk);
    f = Filler{};
}

[[gnu::noinline]] void* AllocateInNewChunk(std::size_t rounded) noexcept {
    LetGo(filler);
    Chunks& chunks = TheChunks();
    unsigned char* chunk;
    std::uint32_t index = 0;
    {
        std::lock_guard lock(chunks.mutex);
        chunk = TakeChunk(chunks, index);
    }
    if (!chunk) return nullptr;
    filler.cursor = chunk + rounded;
    filler.end = chunk + kChunkBytes;
    filler.chunk = index;
    filler.blocks = 1;
    return chunk;
}

// A list frees its copy's blocks in order, so the blocks a thread frees come in runs from one
// chunk: the thread counts a run and takes it off its chunk at once when the run ends, at its
// next copy, when the free pages go back, or when the thread ends.
struct Freed {
    std::int64_t count = 0;
    std::uint32_t chunk = 0;
    bool listed = false;
};

__attribute__((tls_model("initial-exec"))) thread_local Freed threadFreed;

void TakeOff(Freed& freed) noexcept {
    if (freed.count == 0) return;
    const std::int64_t count = freed.count;
    freed.count = 0;
    if (liveBlocks[freed.chunk].fetch_sub(count, std::memory_order_acq_rel) == count)
        KeepChunk(freed.chunk);
}

void TakeOffAtExit(void* freed) noexcept {
    TakeOff(*static_cast<Freed*>(freed));
}

// Once per thread: its last run is taken off when it ends.
[[gnu::noinline, gnu::cold]] void List(Freed& freed) noexcept {
    static pthread_key_t key;
    static const bool made = pthread_key_create(&key, &TakeOffAtExit) == 0;
    freed.listed = true;
    if (made) pthread_setspecific(key, &freed);
}

}  // namespace

CopyArena::Filling::Filling() noexcept {
    if (copy_arena_detail::filling || !AvailableNow()) return;
    TakeOff(threadFreed);
    copy_arena_detail::filling = true;
    started = true;
}

CopyArena::Filling::~Filling() {
    if (!started) return;
    LetGo(filler);
    copy_arena_detail::filling = false;
}

void* CopyArena::Allocate(std::size_t size) noexcept {
    Filler& f = filler;
    if (size > kLargestBlock) return nullptr;
    const std::size_t rounded = (size + kAlignment - 1) & ~(kAlignment - 1);
    if (static_cast<std::size_t>(f.end - f.cursor) < rounded) [[unlikely]]
        return AllocateInNewChunk(rounded);
    unsigned char* block = f.cursor;
    f.cursor += rounded;
    ++f.blocks;
    return block;
}

void CopyArena::Release(const void* block) noexcept {
    const auto index =
        static_cast<std::uint32_t>((reinterpret_cast<std::uintptr_t>(block) -
                                    copy_arena_detail::start.load(std::memory_order_relaxed)) >>
                                   kChunkShift);
    Freed& freed = threadFreed;
    if (freed.count != 0 && freed.chunk == index) [[likely]] {
        ++freed.count;
        return;
    }
    TakeOff(freed);
    freed.chunk = index;
    freed.count = 1;
    if (!freed.listed) List(freed);
}

void CopyArena::ReturnKeptChunks() noexcept {
    TakeOff(threadFreed);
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

CopyArena::ChunkCounts CopyArena::ChunksForTesting() noexcept {
    TakeOff(threadFreed);
    Chunks& chunks = TheChunks();
    std::lock_guard lock(chunks.mutex);
    return {chunks.holding, chunks.kept.size()};
}

bool CopyArena::Available() noexcept {
    return AvailableNow();
}

#endif

}  // namespace host
