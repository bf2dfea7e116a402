#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "host/core/HostApi.h"

// The host's allocator. Every block a module or the host takes through it is counted, and a
// test can make a chosen allocation fail, so leaks and failure paths can be checked.
class HOST_API Allocator {
public:
    // Returns null when the allocation fails; never throws.
    static void* Allocate(std::size_t size) noexcept;
    static void Dispose(void* block, std::size_t size) noexcept;
    // The same for large blocks that are filled once and freed whole (a text pool's chunks):
    // such a block takes whole pages of its own, which go back to the system when
    // AllocatorControl::ReturnFreePages runs, where mimalloc could keep them in a segment that
    // some other block still holds.
    static void* AllocatePages(std::size_t size) noexcept;
    static void DisposePages(void* block, std::size_t size) noexcept;
};

namespace host {

struct AllocationStats {
    std::int64_t liveBlocks = 0;
    std::int64_t liveBytes = 0;
    std::uint64_t allocations = 0;  // every successful or failed attempt since start
};

// Inspection of the allocator and failure injection, for tests and the host program.
class HOST_API AllocatorControl {
public:
    static AllocationStats Stats() noexcept;
    // Makes the nth allocation attempt from now (1 = the next one) fail; with everyAfter,
    // that one and every later one fail until ClearFailure.
    static void FailAllocation(std::uint64_t nth, bool everyAfter = false) noexcept;
    static void ClearFailure() noexcept;
    static std::uint64_t FailuresInjected() noexcept;
    // Asks the allocators under the host's (and the C library's, where it can be asked) to
    // return the pages they keep free to the system now. Pages freed while it runs go back as
    // they are freed: mimalloc returns a freed page only after a delay, and then only once the
    // thread that owns it allocates again, which an idle UI thread does not do.
    static void ReturnFreePages(void (*freeing)() = nullptr) noexcept;
    // While set, pages freed go back to the system as they are freed, as in ReturnFreePages:
    // for a buffer a clear emptied, whose list's pages nothing takes again soon, until its spare
    // memory is released or events come again (rebuilds keep their pages). mimalloc joins a
    // freed page with the free pages beside it and holds the whole run back for its delay, and
    // a run held back goes only once its thread takes a new page, which the idle UI thread of
    // an emptied list does not do: ReturnFreePages alone cannot reach it.
    static void ReturnPagesAsFreed(bool returning) noexcept;
    static bool ReturnsPagesAsFreedForTesting() noexcept;
};

// A standard allocator over the host's allocator; throws std::bad_alloc when it fails.
template <class T>
class HostAllocator {
public:
    using value_type = T;

    HostAllocator() noexcept = default;
    template <class U>
    HostAllocator(const HostAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        void* block = Allocator::Allocate(n * sizeof(T));
        if (!block) throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, std::size_t n) noexcept { Allocator::Dispose(block, n * sizeof(T)); }

    friend bool operator==(const HostAllocator&, const HostAllocator&) noexcept { return true; }
};

// Class-specific new and delete through the host's allocator, for the host classes that modules
// create with new (modules, handlers, tab views, toolkit nodes). The nothrow form gives null.
// Each block carries its size in a small header, so that every form of delete, the placement
// one that a throwing constructor calls after a nothrow new included, returns it exactly.
class HostAllocated {
public:
    static void* operator new(std::size_t size) {
        void* block = AllocateWithHeader(size);
        if (!block) throw std::bad_alloc();
        return block;
    }
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
        return AllocateWithHeader(size);
    }
    static void operator delete(void* block) noexcept { DisposeWithHeader(block); }
    static void operator delete(void* block, const std::nothrow_t&) noexcept {
        DisposeWithHeader(block);
    }

private:
    static constexpr std::size_t kHeader = alignof(std::max_align_t);

    static void* AllocateWithHeader(std::size_t size) noexcept {
        auto* raw = static_cast<unsigned char*>(Allocator::Allocate(size + kHeader));
        if (!raw) return nullptr;
        *reinterpret_cast<std::size_t*>(raw) = size + kHeader;
        return raw + kHeader;
    }
    static void DisposeWithHeader(void* block) noexcept {
        if (!block) return;
        auto* raw = static_cast<unsigned char*>(block) - kHeader;
        Allocator::Dispose(raw, *reinterpret_cast<std::size_t*>(raw));
    }
};

}  // namespace host
