#pragma once

#include <cstdint>

#include "host/core/HostApi.h"

struct HDC__;

namespace host {

// A 32-bit top-down DIB section selected into a memory device context: what the Windows renderer
// draws into, and what a window copies to the screen with BitBlt. Its pixels are the host's,
// premultiplied 0xAARRGGBB, rows without padding. Windows builds only.
class HOST_API DibSurface {
public:
    // Throws std::bad_alloc when the bitmap cannot be made.
    DibSurface(int width, int height);
    ~DibSurface();
    DibSurface(const DibSurface&) = delete;
    DibSurface& operator=(const DibSurface&) = delete;

    int Width() const noexcept { return width; }
    int Height() const noexcept { return height; }
    // The memory device context with the bitmap selected: BitBlt's source.
    HDC__* DC() const noexcept { return dc; }
    // The pixels; what GDI draws shows in them once GdiFlush has run.
    const std::uint32_t* Pixels() const noexcept;
    std::uint32_t* Pixels() noexcept;

private:
    int width = 0;
    int height = 0;
    HDC__* dc = nullptr;
    void* bitmap = nullptr;
    void* previous = nullptr;
    void* bits = nullptr;
};

}  // namespace host
