#include "host/events/TextPool.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "host/core/Allocator.h"

namespace host {
namespace {

constexpr std::size_t kFirstChunk = std::size_t{1} << 11;
constexpr std::size_t kLargestChunk = std::size_t{1} << 20;
// A long text has a chunk of its own, so the current chunk's room is not lost.
constexpr std::size_t kLongText = kLargestChunk / 8;

}  // namespace

struct alignas(std::max_align_t) TextPool::Chunk {
    Chunk* next;
    std::size_t capacity;  // units
    std::size_t used = 0;

    static std::size_t Bytes(std::size_t capacity) {
        return sizeof(Chunk) + capacity * sizeof(char16_t);
    }
    char16_t* Text() { return reinterpret_cast<char16_t*>(this + 1); }
};

TextPool& TextPool::operator=(TextPool&& other) noexcept {
    if (this != &other) {
        Release();
        Swap(other);
    }
    return *this;
}

const char16_t* TextPool::Add(std::u16string_view text) {
    if (text.empty()) return u"";
    Chunk* into = current;
    if (text.size() > kLongText) {
        into = NewChunk(text.size());
    } else if (!into || into->capacity - into->used < text.size()) {
        const std::size_t capacity = std::max(nextCapacity, kFirstChunk);
        into = NewChunk(std::max(text.size(), capacity));
        nextCapacity = std::min(2 * capacity, kLargestChunk);
        current = into;
    }
    char16_t* placed = into->Text() + into->used;
    std::memcpy(placed, text.data(), text.size() * sizeof(char16_t));
    into->used += text.size();
    return placed;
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
