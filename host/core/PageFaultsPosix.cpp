#include <sys/mman.h>

#include <cstdint>

#include "host/core/PageFaults.h"

namespace host {

void FaultInPages(void* begin, std::size_t bytes) noexcept {
#if defined(MADV_POPULATE_WRITE)
    constexpr std::uintptr_t kPage = 4096;
    const auto first = (reinterpret_cast<std::uintptr_t>(begin) + kPage - 1) & ~(kPage - 1);
    const auto last = (reinterpret_cast<std::uintptr_t>(begin) + bytes) & ~(kPage - 1);
    // A megabyte a call: the system holds the process's map for the whole of a call, and where a
    // fresh page is slow to come that kept any other thread from mapping memory meanwhile (the
    // reader's thread, which waited for 160 ms). A system too old to populate says so and
    // nothing happens: the pages fault as they would.
    constexpr std::uintptr_t kPiece = std::uintptr_t{1} << 20;
    for (std::uintptr_t at = first; at < last; at += kPiece) {
        const std::uintptr_t piece = last - at < kPiece ? last - at : kPiece;
        if (madvise(reinterpret_cast<void*>(at), piece, MADV_POPULATE_WRITE) != 0) return;
    }
#else
    static_cast<void>(begin);
    static_cast<void>(bytes);
#endif
}

}  // namespace host
