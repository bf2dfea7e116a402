#pragma once

#include <cstddef>
#include <string_view>

#include "host/core/HostApi.h"

namespace host {

// Texts end to end in a few large chunks: no allocation and no rounding per text, and the whole
// goes back in one pass. A text stays where it is until the pool is released.
class HOST_API TextPool {
public:
    TextPool() = default;
    TextPool(TextPool&& other) noexcept { Swap(other); }
    TextPool& operator=(TextPool&& other) noexcept;
    TextPool(const TextPool&) = delete;
    TextPool& operator=(const TextPool&) = delete;
    ~TextPool() { Release(); }

    // A copy of text; throws std::bad_alloc.
    const char16_t* Add(std::u16string_view text);
    // Takes every chunk of other, whose texts stay where they are; other is left empty.
    void Splice(TextPool& other) noexcept;
    void Swap(TextPool& other) noexcept;
    void Release() noexcept;

private:
    struct Chunk;
    Chunk* NewChunk(std::size_t capacity);

    Chunk* chunks = nullptr;   // every chunk, the newest first
    Chunk* current = nullptr;  // the chunk short texts go into
    std::size_t nextCapacity = 0;
};

}  // namespace host
