#include <windows.h>

#include <algorithm>
#include <new>

#include "host/draw/DibSurface.h"

namespace host {

DibSurface::DibSurface(int width, int height)
    : width(std::max(width, 0)), height(std::max(height, 0)) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    // GDI makes no bitmap of no pixels; an empty surface holds one that is never shown.
    info.bmiHeader.biWidth = std::max(this->width, 1);
    info.bmiHeader.biHeight = -std::max(this->height, 1);  // top-down rows, as the host's are
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc = CreateCompatibleDC(nullptr);
    HBITMAP made = dc ? CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (!made) {
        if (dc) DeleteDC(dc);
        throw std::bad_alloc();
    }
    bitmap = made;
    previous = SelectObject(dc, made);
}

DibSurface::~DibSurface() {
    SelectObject(dc, static_cast<HGDIOBJ>(previous));
    DeleteObject(static_cast<HGDIOBJ>(bitmap));
    DeleteDC(dc);
}

const std::uint32_t* DibSurface::Pixels() const noexcept {
    return static_cast<const std::uint32_t*>(bits);
}

std::uint32_t* DibSurface::Pixels() noexcept {
    return static_cast<std::uint32_t*>(bits);
}

}  // namespace host
