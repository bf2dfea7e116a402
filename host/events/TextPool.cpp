#include "host/events/TextPool.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "host/core/Allocator.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace host {
namespace {

constexpr std::size_t kFirstChunk = std::size_t{1} << 12;  // bytes, as every size here
constexpr std::size_t kLargestChunk = std::size_t{1} << 21;
// A long text has a chunk of its own, so the current chunk's room is not lost.
constexpr std::size_t kLongText = kLargestChunk / 8;

#if defined(__SSE2__)
// Sixteen units a step, the last step flush with the end and overlapping the one before, so
// that no unit is left to a loop of its own: every copy of a large buffer widens most of its
// texts here. count is 16 or more.
void WidenSteps(const unsigned char* units, std::size_t count, char16_t* out) noexcept {
    const __m128i zero = _mm_setzero_si128();
    const auto step = [&](std::size_t i) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(bytes, zero));
    };
    for (std::size_t i = 0; i + 16 < count; i += 16) step(i);
    step(count - 16);
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__AVX2__) && !defined(_WIN32)
// The same, sixteen units an instruction, where the processor has them (not on Windows,
// whose stack GCC does not align for them).
#define NELVARA_WIDEN_AVX2 1
[[gnu::target("avx2")]] void WidenStepsAvx2(const unsigned char* units, std::size_t count,
                                            char16_t* out) noexcept {
#define NELVARA_WIDEN_STEP(i)                  \
    _mm256_storeu_si256(                       \
        reinterpret_cast<__m256i*>(out + (i)), \
        _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(units + (i)))))
    std::size_t i = 0;
    for (; i + 32 < count; i += 32) {
        NELVARA_WIDEN_STEP(i);
        NELVARA_WIDEN_STEP(i + 16);
    }
    if (i + 16 < count) NELVARA_WIDEN_STEP(i);
    NELVARA_WIDEN_STEP(count - 16);
#undef NELVARA_WIDEN_STEP
}

#endif

using Steps = void (*)(const unsigned char*, std::size_t, char16_t*) noexcept;

Steps FastestSteps() noexcept {
#if defined(NELVARA_WIDEN_AVX2)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return WidenStepsAvx2;
#endif
    return WidenSteps;
}

std::atomic<Steps> widenSteps{FastestSteps()};
#endif

}  // namespace

struct alignas(std::max_align_t) TextPool::Chunk {
    Chunk* next;
    std::size_t capacity;  // bytes
    std::size_t used = 0;

    static std::size_t Bytes(std::size_t capacity) { return sizeof(Chunk) + capacity; }
    unsigned char* Room() { return reinterpret_cast<unsigned char*>(this + 1); }
};

TextPool& TextPool::operator=(TextPool&& other) noexcept {
    if (this != &other) {
        Release();
        Swap(other);
    }
    return *this;
}

unsigned char* TextPool::Place(std::size_t bytes, bool even) {
    // A wide text after an odd count of narrow units starts one byte on.
    const std::size_t skip = even && current ? current->used % 2 : 0;
    Chunk* into = current;
    if (bytes > kLongText) {
        into = NewChunk(bytes);
    } else if (!into || into->capacity - into->used < bytes + skip) {
        const std::size_t capacity = std::max(nextCapacity, kFirstChunk);
        into = NewChunk(std::max(bytes, capacity));
        nextCapacity = std::min(2 * capacity, kLargestChunk);
        current = into;
    } else {
        into->used += skip;
    }
    unsigned char* placed = into->Room() + into->used;
    into->used += bytes;
    return placed;
}

const char16_t* TextPool::Add(std::u16string_view text) {
    if (text.empty()) return u"";
    const std::size_t bytes = text.size() * sizeof(char16_t);
    unsigned char* placed = Place(bytes, true);
    std::memcpy(placed, text.data(), bytes);
    return reinterpret_cast<const char16_t*>(placed);
}

const unsigned char* TextPool::AddNarrow(std::u16string_view text) {
    static constexpr unsigned char kNone = 0;
    if (text.empty()) return &kNone;
    unsigned char* placed = Place(text.size(), false);
    std::copy(text.begin(), text.end(), placed);
    return placed;
}

bool TextPool::FitsNarrow(std::u16string_view text) noexcept {
    // Four units a word: every text a reader adds passes through here.
    std::uint64_t all = 0;
    std::size_t i = 0;
    for (; i + 4 <= text.size(); i += 4) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, sizeof word);
        all |= word;
    }
    for (; i < text.size(); ++i) all |= text[i];
    return (all & 0xFF00FF00FF00FF00u) == 0;
}

void TextPool::Widen(const unsigned char* units, std::size_t count, char16_t* out) noexcept {
#if defined(__SSE2__)
    if (count >= 16) return widenSteps.load(std::memory_order_relaxed)(units, count, out);
    if (count >= 8) {
        const __m128i zero = _mm_setzero_si128();
        const auto half = [&](std::size_t i) {
            const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(units + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(bytes, zero));
        };
        half(0);
        half(count - 8);
        return;
    }
#endif
    for (std::size_t i = 0; i < count; ++i) out[i] = units[i];
}

void TextPool::WidenInPlainStepsForTesting(bool plain) noexcept {
#if defined(__SSE2__)
    widenSteps.store(plain ? WidenSteps : FastestSteps());
#else
    static_cast<void>(plain);
#endif
}

void TextPool::Splice(TextPool& other) noexcept {
    if (!other.chunks) return;
    Chunk* last = other.chunks;
    while (last->next) last = last->next;
    last->next = chunks;
    chunks = other.chunks;
    // Short texts go on into whichever current chunk has more room.
    if (!current || (other.current && other.current->capacity - other.current->used >
                                          current->capacity - current->used)) {
        current = other.current;
    }
    nextCapacity = std::max(nextCapacity, other.nextCapacity);
    other.chunks = other.current = nullptr;
    other.nextCapacity = 0;
}

void TextPool::Swap(TextPool& other) noexcept {
    std::swap(chunks, other.chunks);
    std::swap(current, other.current);
    std::swap(nextCapacity, other.nextCapacity);
}

void TextPool::Release() noexcept {
    for (Chunk* c = chunks; c;) {
        Chunk* const following = c->next;
        Allocator::DisposePages(c, Chunk::Bytes(c->capacity));
        c = following;
    }
    chunks = current = nullptr;
    nextCapacity = 0;
}

TextPool::Chunk* TextPool::NewChunk(std::size_t capacity) {
    void* raw = Allocator::AllocatePages(Chunk::Bytes(capacity));
    if (!raw) throw std::bad_alloc();
    Chunk* chunk = new (raw) Chunk{chunks, capacity};
    chunks = chunk;
    return chunk;
}

}  // namespace host
