#include "host/toolkit/UI_MultiColumnTreeRowArena.h"

#include <algorithm>
#include <functional>
#include <new>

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
    std::size_t live = 0;   // rows made and not yet ended
    std::size_t first = 0;  // the index of the row in slot 0
    // The arena that has the block's rows; null once it has let them go.
    const UI_MultiColumnTreeRowArena* arena;

    Block(std::size_t capacity, const UI_MultiColumnTreeRowArena* arena)
        : capacity(capacity), arena(arena) {}

    static std::size_t Bytes(std::size_t capacity) { return sizeof(Block) + capacity * kSlotSize; }
    unsigned char* Slot(std::size_t i) {
        return reinterpret_cast<unsigned char*>(this) + sizeof(Block) + i * kSlotSize;
    }
    UI_MultiColumnTreeRow* Row(std::size_t i) {
        return reinterpret_cast<UI_MultiColumnTreeRow*>(Slot(i) + kSlotHeader);
    }
    static Block* Of(const UI_MultiColumnTreeRow& row) noexcept {
        return *reinterpret_cast<Block* const*>(reinterpret_cast<const unsigned char*>(&row) -
                                                kSlotHeader);
    }
    static void Free(Block* block) noexcept {
        const std::size_t bytes = Bytes(block->capacity);
        block->~Block();
        Allocator::Dispose(block, bytes);
    }
};

UI_MultiColumnTreeRowArena::~UI_MultiColumnTreeRowArena() {
    Clear();
    for (Block* b : blocks) Block::Free(b);
}

UI_MultiColumnTreeRow& UI_MultiColumnTreeRowArena::operator[](std::size_t index) const noexcept {
    // The rows are in the blocks up to the current one; the last block starting at or before
    // index holds it.
    const auto end = blocks.begin() + static_cast<std::ptrdiff_t>(current) + 1;
    const auto after = std::upper_bound(
        blocks.begin(), end, index,
        [](std::size_t i, const Block* block) noexcept { return i < block->first; });
    Block* const block = *(after - 1);
    return *block->Row(index - block->first);
}

UI_MultiColumnTreeRow& UI_MultiColumnTreeRowArena::Append(bool expanded) {
    if (blocks.empty() || blocks[current]->used == blocks[current]->capacity) Grow();
    Block* const block = blocks[current];
    unsigned char* const slot = block->Slot(block->used++);
    ++block->live;
    ++size;
    *reinterpret_cast<Block**>(slot) = block;
    return *new (slot + kSlotHeader) UI_MultiColumnTreeRow(expanded);
}

void UI_MultiColumnTreeRowArena::Grow() {
    if (current + 1 < blocks.size()) {
        blocks[++current]->first = size;
        return;
    }
    // Nothing changes until both the block and its place in the list are had.
    blocks.reserve(blocks.size() + 1);
    const std::size_t capacity =
        blocks.empty() ? nextCapacity : std::max(nextCapacity, 2 * blocks.back()->capacity);
    void* raw = Allocator::Allocate(Block::Bytes(capacity));
    if (!raw) throw std::bad_alloc();
    Block* const added = new (raw) Block(capacity, this);
    added->first = size;
    blocks.push_back(added);
    current = blocks.size() - 1;
    nextCapacity = kFirstCapacity;
}

void UI_MultiColumnTreeRowArena::Clear() noexcept {
    // One pass over the rows: out of view they have no cells, so ending them runs no owner code.
    // Blocks that still hold rows go with their rows; the others are kept, in address order, so
    // the next rows take no fresh pages and still come in address order.
    std::size_t kept = 0;
    std::size_t room = 0;
    for (Block* const b : blocks) {
        for (std::size_t i = 0; i < b->used; ++i) {
            UI_MultiColumnTreeRow* const row = b->Row(i);
            if (row->refCount == 0) {
                row->~UI_MultiColumnTreeRow();
                --b->live;
            } else {
                row->held = false;
            }
        }
        if (b->live) {
            b->arena = nullptr;
        } else {
            b->used = 0;
            b->first = 0;
            room += b->capacity;
            blocks[kept++] = b;
        }
    }
    blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(kept), blocks.end());
    std::sort(blocks.begin(), blocks.end(), std::less<>());
    nextCapacity = std::max(kFirstCapacity, size > room ? size - room : 0);
    current = 0;
    size = 0;
}

void UI_MultiColumnTreeRowArena::ReleaseSpareMemory() noexcept {
    // The blocks after the current one are empty, and so is the current one (block 0) while
    // there are no rows at all.
    const std::size_t kept = size == 0 ? 0 : current + 1;
    for (std::size_t i = kept; i < blocks.size(); ++i) Block::Free(blocks[i]);
    if (kept == 0) {
        decltype(blocks)().swap(blocks);
    } else {
        blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(kept), blocks.end());
    }
    nextCapacity = kFirstCapacity;
}

bool UI_MultiColumnTreeRowArena::Has(const UI_MultiColumnTreeRow& row) const noexcept {
    return Block::Of(row)->arena == this;
}

bool UI_MultiColumnTreeRowArena::IsHeld(const UI_MultiColumnTreeRow& row) noexcept {
    return Block::Of(row)->arena != nullptr;
}

std::size_t UI_MultiColumnTreeRowArena::IndexOf(const UI_MultiColumnTreeRow& row) noexcept {
    Block* const block = Block::Of(row);
    const auto offset = static_cast<std::size_t>(reinterpret_cast<const unsigned char*>(&row) -
                                                 block->Slot(0) - kSlotHeader);
    return block->first + offset / kSlotSize;
}

void UI_MultiColumnTreeRowArena::Unreferenced(const UI_MultiColumnTreeRow* row) noexcept {
    Block* const block = Block::Of(*row);
    if (block->arena) return;  // for a caller built without the row's flag
    const_cast<UI_MultiColumnTreeRow*>(row)->~UI_MultiColumnTreeRow();
    if (--block->live == 0) Block::Free(block);
}
