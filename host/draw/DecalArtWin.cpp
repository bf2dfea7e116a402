#include <windows.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "host/draw/DecalArt.h"

// GDI draws without alpha and without anti-aliasing: the shapes are painted over a key colour
// that no decal uses, and every pixel of the key becomes transparent.
namespace host {
namespace {

constexpr COLORREF kKey = RGB(0xFF, 0x00, 0xFF);

void FillEllipse(HDC dc, COLORREF color, int left, int top, int right, int bottom) {
    HBRUSH brush = CreateSolidBrush(color);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    // With no pen the ellipse ends one pixel short on the right and bottom.
    Ellipse(dc, left, top, right + 1, bottom + 1);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
}

void Fill(HDC dc, COLORREF color, int left, int top, int right, int bottom) {
    HBRUSH brush = CreateSolidBrush(color);
    const RECT rect{left, top, right, bottom};
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

// Information: a blue disc with a white "i".
void PaintInfo(HDC dc, int size) {
    const int c = size / 2;
    FillEllipse(dc, RGB(0x2F, 0x7D, 0xD8), 0, 0, size, size);
    FillEllipse(dc, RGB(0xFF, 0xFF, 0xFF), c - 1, 3, c + 2, 6);
    Fill(dc, RGB(0xFF, 0xFF, 0xFF), c - 1, 7, c + 1, 13);
}

// Warning: an amber triangle with a dark "!".
void PaintWarning(HDC dc, int size) {
    const int c = size / 2;
    HBRUSH brush = CreateSolidBrush(RGB(0xF2, 0xB1, 0x1B));
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    const POINT corners[] = {{c, 0}, {size, size - 1}, {0, size - 1}};
    Polygon(dc, corners, 3);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
    Fill(dc, RGB(0x3A, 0x2A, 0x00), c - 1, 5, c + 1, 11);
    FillEllipse(dc, RGB(0x3A, 0x2A, 0x00), c - 1, 12, c + 1, 14);
}

// Error: a red disc with a white cross.
void PaintError(HDC dc, int size) {
    const int c = size / 2;
    FillEllipse(dc, RGB(0xD8, 0x33, 0x2A), 0, 0, size, size);
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(0xFF, 0xFF, 0xFF));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    MoveToEx(dc, c - 3, c - 3, nullptr);
    LineTo(dc, c + 3, c + 3);
    MoveToEx(dc, c + 3, c - 3, nullptr);
    LineTo(dc, c - 3, c + 3);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

}  // namespace

host::Image DecalArt::Paint(Shape shape, int size) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = size;
    info.bmiHeader.biHeight = -size;  // top-down rows, as the host's images are
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = dc ? CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (!bitmap) {
        if (dc) DeleteDC(dc);
        throw std::runtime_error("cannot make a bitmap to paint a decal on");
    }
    HGDIOBJ previous = SelectObject(dc, bitmap);
    Fill(dc, kKey, 0, 0, size, size);
    switch (shape) {
        case Shape::kInfo:
            PaintInfo(dc, size);
            break;
        case Shape::kWarning:
            PaintWarning(dc, size);
            break;
        case Shape::kError:
            PaintError(dc, size);
            break;
    }
    GdiFlush();

    host::Image pixels;
    pixels.width = size;
    pixels.height = size;
    pixels.pixels.resize(static_cast<std::size_t>(size) * size);
    std::memcpy(pixels.pixels.data(), bits, pixels.pixels.size() * 4);
    // A DIB's 32-bit pixel is 0x00RRGGBB, the host's format without its alpha.
    const std::uint32_t key = 0x00FF00FFu;
    for (std::uint32_t& pixel : pixels.pixels) {
        pixel = (pixel & 0x00FFFFFFu) == key ? 0 : (pixel | 0xFF000000u);
    }
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixels;
}

}  // namespace host
