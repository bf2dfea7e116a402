#include "host/toolkit/UI_MultiColumnTreeRowArena.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <new>

#include "host/core/Allocator.h"
#include "host/toolkit/UI_MultiColumnTreeRow.h"

namespace {

// A slot: the block it belongs to, then the row; a row needs no more than a pointer's alignment.
constexpr std::size_t kSlotHeader = sizeof(void*);
static_assert(alignof(UI_MultiColumnTreeRow) <= kSlotHeader);
constexpr std::size_t kSlotSize =
    kSlotHeader + (sizeof(UI_MultiColumnTreeRow) + kSlotHeader - 1) / kSlotHeader * kSlotHeader;

}  // namespace

struct alignas(std::max_align_t) UI_MultiColumnTreeRowArena::Block {
    std::size_t capacity;
    std::size_t used = 0;
    std::size_t live = 0;   // rows placed and not yet returned
    bool held = true;       // the arena still places rows in it
    Block* next = nullptr;  // the arena's next block

    explicit Block(std::size_t capacity) : capacity(capacity) {}

    static std::size_t Bytes(std::size_t capacity) { return sizeof(Block) + capacity * kSlotSize; }
    unsigned char* Slot(std::size_t i) {
        return reinterpret_cast<unsigned char*>(this) + sizeof(Block) + i * kSlotSize;
    }
    static void Free(Block* block) noexcept {
        const std::size_t bytes = Bytes(block->capacity);
        block->~Block();
        Allocator::Dispose(block, bytes);
    }
};

UI_MultiColumnTreeRowArena::~UI_MultiColumnTreeRowArena() {
    LetGo();
}

void* UI_MultiColumnTreeRowArena::Place(std::size_t size) {
    if (size > kSlotSize - kSlotHeader) throw std::bad_alloc();
    if (block && block->used == block->capacity && block->next) block = block->next;
    if (!block || block->used == block->capacity) {
        const std::size_t capacity =
            block ? std::max(nextCapacity, 2 * block->capacity) : nextCapacity;
        void* raw = Allocator::Allocate(Block::Bytes(capacity));
        if (!raw) throw std::bad_alloc();
        Block* added = new (raw) Block(capacity);
        (block ? block->next : first) = added;
        block = added;
        nextCapacity = kFirstCapacity;
    }
    unsigned char* slot = block->Slot(block->used++);
    ++block->live;
    *reinterpret_cast<Block**>(slot) = block;
    return slot + kSlotHeader;
}

void UI_MultiColumnTreeRowArena::Return(void* row) noexcept {
    unsigned char* slot = static_cast<unsigned char*>(row) - kSlotHeader;
    Block* owner = *reinterpret_cast<Block**>(slot);
    if (--owner->live == 0 && !owner->held) Block::Free(owner);
}

void UI_MultiColumnTreeRowArena::Restart(std::size_t placed) noexcept {
    // Blocks that still hold rows go with their rows; the others are kept, in address order, so
    // the next rows take no fresh pages and still come in address order.
    Block* kept = nullptr;
    std::size_t room = 0;
    for (Block* b = first; b;) {
        Block* const following = b->next;
        if (b->live) {
            b->held = false;
        } else {
            b->used = 0;
            room += b->capacity;
            Block** at = &kept;
            while (*at && std::less<>()(*at, b)) at = &(*at)->next;
            b->next = *at;
            *at = b;
        }
        b = following;
    }
    first = kept;
    block = kept;
    nextCapacity = std::max(kFirstCapacity, placed > room ? placed - room : 0);
}

void UI_MultiColumnTreeRowArena::LetGo() noexcept {
    for (Block* b = first; b;) {
        Block* const following = b->next;
        b->held = false;
        if (b->live == 0) Block::Free(b);
        b = following;
    }
    first = nullptr;
    block = nullptr;
}
