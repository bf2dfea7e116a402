/*
 * Keeps immutable text either as a borrowed static pointer or in one counted heap block. The
 * shared pointer tells which: it is null for empty and static strings, so those skip all counting.
 * Copies add a reference to the block, moves hand it over and leave the source empty, and Release
 * drops it, freeing the block with the last one.
 */
#include "host/core/ImmutableString.h"

#include <cstring>
#include <new>

#include "host/core/Allocator.h"

// The characters follow this header in the same block, so one allocation holds both.
struct ImmutableString::Shared {
    std::atomic<int> refs;
    std::size_t size;
    char* Text() { return reinterpret_cast<char*>(this + 1); }
};

ImmutableString::ImmutableString(std::string_view text) {
    if (text.empty()) return;
    const std::size_t bytes = sizeof(Shared) + text.size() + 1;
    void* block = Allocator::Allocate(bytes);
    if (!block) throw std::bad_alloc();
    shared = new (block) Shared{{1}, text.size()};
    std::memcpy(shared->Text(), text.data(), text.size());
    shared->Text()[text.size()] = '\0';
    data = shared->Text();
    size = text.size();
}

ImmutableString ImmutableString::CreateStatic(const char* text) noexcept {
    ImmutableString s;
    s.data = text;
    s.size = std::strlen(text);
    return s;
}

ImmutableString::ImmutableString(const ImmutableString& other) noexcept
    : data(other.data), size(other.size), shared(other.shared) {
    if (shared) shared->refs.fetch_add(1, std::memory_order_relaxed);
}

ImmutableString& ImmutableString::operator=(const ImmutableString& other) noexcept {
    if (this != &other) {
        // The copy takes its reference before the move assignment releases the old one.
        ImmutableString copy(other);
        *this = std::move(copy);
    }
    return *this;
}

ImmutableString::ImmutableString(ImmutableString&& other) noexcept
    : data(other.data), size(other.size), shared(other.shared) {
    other.data = "";
    other.size = 0;
    other.shared = nullptr;
}

ImmutableString& ImmutableString::operator=(ImmutableString&& other) noexcept {
    if (this != &other) {
        Release();
        data = other.data;
        size = other.size;
        shared = other.shared;
        other.data = "";
        other.size = 0;
        other.shared = nullptr;
    }
    return *this;
}

ImmutableString::~ImmutableString() { Release(); }

void ImmutableString::Release() noexcept {
    // A previous count of 1 means this was the last reference.
    if (shared && shared->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        // Must equal the size allocated in the constructor, and is read before the header is
        // destroyed.
        const std::size_t bytes = sizeof(Shared) + shared->size + 1;
        shared->~Shared();
        Allocator::Dispose(shared, bytes);
    }
    shared = nullptr;
}
