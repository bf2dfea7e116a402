#pragma once

#include <cstddef>
#include <string_view>

#include "host/core/HostApi.h"

namespace host {

// Texts end to end in a few large chunks: no allocation and no rounding per text, and the whole
// goes back in one pass. A text stays where it is until the pool is released. A text whose
// every unit is below 0x100 (all of Latin-1, so most texts plug-ins report) can be kept in a
// byte a unit, which halves what a large buffer holds.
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
    // A copy of text, each unit in one byte; every unit of text is below 0x100.
    const unsigned char* AddNarrow(std::u16string_view text);
    // Whether AddNarrow can keep text.
    static bool FitsNarrow(std::u16string_view text) noexcept;
    // Writes the count units kept narrow at units to out, widened back.
    static void Widen(const unsigned char* units, std::size_t count, char16_t* out) noexcept;
    // Widens in the steps every processor of the kind has rather than the fastest this one
    // has, or the fastest again, so that a test takes both ways.
    static void WidenInPlainStepsForTesting(bool plain) noexcept;
    // Takes every chunk of other, whose texts stay where they are; other is left empty.
    void Splice(TextPool& other) noexcept;
    void Swap(TextPool& other) noexcept;
    void Release() noexcept;

private:
    struct Chunk;
    Chunk* NewChunk(std::size_t capacity);
    // Room for bytes bytes at an even offset when even is set.
    unsigned char* Place(std::size_t bytes, bool even);

    Chunk* chunks = nullptr;   // every chunk, the newest first
    Chunk* current = nullptr;  // the chunk short texts go into
    std::size_t nextCapacity = 0;
};

}  // namespace host
