#pragma once

#include <cstddef>

#include "host/core/HostApi.h"

// The storage a tree places its rows in: blocks of slots, filled in the order the rows are made.
// Once the rows have been removed, the next ones fill the same blocks again, taken in address
// order, so a rebuilt tree's rows lie in memory in row order and a rebuild of as many rows takes
// no allocation and no fresh pages.
// Each slot starts with its block, so a row returns its slot on its own, before or after the
// tree lets go; a block is freed once the arena has let go of it and its last row is gone.
class HOST_API UI_MultiColumnTreeRowArena {
public:
    UI_MultiColumnTreeRowArena() = default;
    ~UI_MultiColumnTreeRowArena();
    UI_MultiColumnTreeRowArena(const UI_MultiColumnTreeRowArena&) = delete;
    UI_MultiColumnTreeRowArena& operator=(const UI_MultiColumnTreeRowArena&) = delete;

    // A slot for a row of size bytes; throws std::bad_alloc when no block can be had.
    void* Place(std::size_t size);
    // Returns the slot of a row that Place gave out.
    static void Return(void* slot) noexcept;
    // Called when the tree has let go of all its rows, placed of them in all: the blocks in which
    // no row is still held are filled again from their start, and when they have no room for as
    // many, the next block holds at least the rest.
    void Restart(std::size_t placed) noexcept;

private:
    struct Block;

    void LetGo() noexcept;

    Block* first = nullptr;  // the blocks, in the order they are filled
    Block* block = nullptr;  // the block being filled
    std::size_t nextCapacity = kFirstCapacity;

    static constexpr std::size_t kFirstCapacity = 64;
};
