#pragma once

#include <cstddef>
#include <vector>

#include "host/core/Allocator.h"
#include "host/core/HostApi.h"
#include "host/core/SpareMemory.h"

class UI_MultiColumnTreeRow;

// The rows of a tree, in row order, in blocks of slots filled in the order the rows are made.
// The arena is the tree's hold on its rows: a row it has stays while nobody else counts a
// reference to it. Each slot starts with its block, and each block knows the index of its first
// slot and whether the arena still has it, so a row's index and tree come from its slot, and row
// i is found by a short search over the blocks.
// Clear lets go of every row at once: the rows nobody else holds are ended in bulk and their
// blocks filled again, taken in address order, so a rebuilt tree's rows lie in memory in row
// order and a rebuild of as many rows takes no allocation and no fresh pages. A block with a row
// still held elsewhere goes with that row, and is freed when its last row is gone, before or
// after the tree. The empty blocks after the rows go when the host asks for its spare memory.
class HOST_API UI_MultiColumnTreeRowArena : private host::SpareMemoryHolder {
public:
    UI_MultiColumnTreeRowArena() = default;
    ~UI_MultiColumnTreeRowArena() override;
    UI_MultiColumnTreeRowArena(const UI_MultiColumnTreeRowArena&) = delete;
    UI_MultiColumnTreeRowArena& operator=(const UI_MultiColumnTreeRowArena&) = delete;

    std::size_t Size() const noexcept { return size; }
    bool Empty() const noexcept { return size == 0; }
    // Row index, for index < Size().
    UI_MultiColumnTreeRow& operator[](std::size_t index) const noexcept;
    // Makes a row after the last one; throws std::bad_alloc when no block can be had.
    UI_MultiColumnTreeRow& Append(bool expanded);
    // Lets go of every row; the caller has taken them out of view.
    void Clear() noexcept;

    // Whether this arena has the row.
    bool Has(const UI_MultiColumnTreeRow& row) const noexcept;
    // Whether some arena still has the row, and its index there while one does.
    static bool IsHeld(const UI_MultiColumnTreeRow& row) noexcept;
    static std::size_t IndexOf(const UI_MultiColumnTreeRow& row) noexcept;

    // Called when the last counted reference to a row goes while no arena has it (the row's
    // flag says so in line): the row is ended. A row an arena still has stays.
    static void Unreferenced(const UI_MultiColumnTreeRow* row) noexcept;

private:
    struct Block;

    // SpareMemoryHolder:
    void ReleaseSpareMemory() noexcept override;

    void Grow();

    // The blocks in the order they are filled; those after the current one are empty.
    std::vector<Block*, host::HostAllocator<Block*>> blocks;
    std::size_t current = 0;
    std::size_t size = 0;
    std::size_t nextCapacity = kFirstCapacity;

    static constexpr std::size_t kFirstCapacity = 64;
};
