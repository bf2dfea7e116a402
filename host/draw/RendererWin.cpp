#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>

#include "host/draw/Inkvane.h"
#include "host/draw/Renderer.h"
#include "host/draw/TextShaper.h"

// GDI draws the display list into a 32-bit DIB section. Fills, strokes and images go through
// AlphaBlend, which keeps the pixels premultiplied and their alpha right; GDI's text leaves no
// alpha, so the text shaper draws each text's glyphs white on black and lays its colour over the
// surface by their cover.
namespace host {
namespace {

// A view coordinate in pixels: edges land on the nearest pixel boundary.
int ToPixel(float value, float scale) {
    return static_cast<int>(std::lround(static_cast<double>(value) * scale));
}

Rect ToPixels(const RectF& rect, float scale) {
    return {ToPixel(rect.left, scale), ToPixel(rect.top, scale), ToPixel(rect.right, scale),
            ToPixel(rect.bottom, scale)};
}

Rect Intersect(const Rect& a, const Rect& b) {
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

bool IsEmpty(const Rect& r) {
    return r.Width() <= 0 || r.Height() <= 0;
}

class GdiPainter {
public:
    GdiPainter(DibSurface& surface, float scale) : surface(surface), scale(scale), solid(1, 1) {}

    void Draw(const DrawOp& op) {
        clip = Intersect(ToPixels(op.clip, scale), {0, 0, surface.Width(), surface.Height()});
        if (IsEmpty(clip)) return;
        std::visit([this](const auto& drawn) { Paint(drawn); }, op.op);
    }

private:
    void Paint(const FillRectOp& op) { Fill(ToPixels(op.rect, scale), op.color, op.alpha); }

    void Paint(const StrokeRectOp& op) {
        // The stroke lies inside the rectangle, as a view's border does: four bands of its width.
        const RectF r = op.rect;
        const float w = std::min({op.width, r.Width() / 2, r.Height() / 2});
        if (w <= 0) return;
        const RectF bands[] = {
            {r.left, r.top, r.right, r.top + w},
            {r.left, r.bottom - w, r.right, r.bottom},
            {r.left, r.top + w, r.left + w, r.bottom - w},
            {r.right - w, r.top + w, r.right, r.bottom - w},
        };
        for (const RectF& band : bands) Fill(ToPixels(band, scale), op.color, 255);
    }

    void Paint(const TextOp& op) {
        TextShaper::For(op.font)->Draw(surface, op.text, op.origin, op.color, scale, clip);
    }

    void Paint(const ImageOp& op) {
        if (!op.image || op.image->width <= 0 || op.image->height <= 0 ||
            op.image->pixels.size() <
                static_cast<std::size_t>(op.image->width) * op.image->height) {
            return;
        }
        const int opacity = static_cast<int>(std::lround(std::clamp(op.opacity, 0.0f, 1.0f) * 255));
        if (opacity == 0) return;
        const int left = ToPixel(op.origin.x, scale), top = ToPixel(op.origin.y, scale);
        const Rect target{left, top, ToPixel(op.origin.x + op.image->width, scale),
                          ToPixel(op.origin.y + op.image->height, scale)};
        if (IsEmpty(Intersect(target, clip))) return;
        Blend(Source(*op.image).DC(), op.image->width, op.image->height, target, opacity);
    }

    void Fill(const Rect& rect, Color color, int alpha) {
        if (alpha <= 0 || IsEmpty(Intersect(rect, clip))) return;
        // One opaque pixel of the colour, stretched over the rectangle at the fill's alpha.
        solid.Pixels()[0] = 0xFF000000u | (std::uint32_t(color.r) << 16) |
                            (std::uint32_t(color.g) << 8) | color.b;
        Blend(solid.DC(), 1, 1, rect, std::min(alpha, 255));
    }

    void Blend(HDC from, int width, int height, const Rect& target, int alpha) {
        HRGN region = CreateRectRgn(clip.left, clip.top, clip.right, clip.bottom);
        SelectClipRgn(surface.DC(), region);
        DeleteObject(region);
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(alpha), AC_SRC_ALPHA};
        GdiAlphaBlend(surface.DC(), target.left, target.top, target.Width(), target.Height(), from,
                      0, 0, width, height, blend);
        SelectClipRgn(surface.DC(), nullptr);
        GdiFlush();
    }

    // An image's pixels in a DIB section of their own, made once for each image drawn.
    DibSurface& Source(const Image& image) {
        auto& source = sources[&image];
        if (!source) {
            source = std::make_unique<DibSurface>(image.width, image.height);
            std::memcpy(source->Pixels(), image.pixels.data(),
                        static_cast<std::size_t>(image.width) * image.height * 4);
        }
        return *source;
    }

    DibSurface& surface;
    float scale;
    DibSurface solid;
    Rect clip;
    std::map<const Image*, std::unique_ptr<DibSurface>> sources;
};

}  // namespace

NoRendererError::NoRendererError() : std::runtime_error("this build has no renderer") {}

bool HasRenderer() noexcept {
    return true;
}

float SystemScaleFactor() noexcept {
    HDC screen = GetDC(nullptr);
    if (!screen) return 1.0f;
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<float>(dpi) / USER_DEFAULT_SCREEN_DPI : 1.0f;
}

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

void Paint(DibSurface& surface, const Inkvane& context, float scale) {
    GdiFlush();
    std::memset(surface.Pixels(), 0, static_cast<std::size_t>(surface.Width()) * surface.Height() * 4);
    GdiPainter painter(surface, scale);
    for (const DrawOp& op : context.Ops()) painter.Draw(op);
    GdiFlush();
}

Image RenderToImage(const Inkvane& context, int width, int height, float scale) {
    Image image;
    image.width = width > 0 ? width : 0;
    image.height = height > 0 ? height : 0;
    image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, 0);
    if (image.pixels.empty()) return image;
    DibSurface surface(image.width, image.height);
    Paint(surface, context, scale);
    std::memcpy(image.pixels.data(), surface.Pixels(), image.pixels.size() * 4);
    return image;
}

}  // namespace host
