#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <tuple>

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
        if (target.Width() == op.image->width && target.Height() == op.image->height) {
            Blend(Source(*op.image).DC(), op.image->width, op.image->height, target, opacity);
        } else {
            // AlphaBlend stretches by repeating pixels; a scaled image is resampled first.
            Blend(Resampled(*op.image, target.Width(), target.Height()).DC(), target.Width(),
                  target.Height(), target, opacity);
        }
    }

    void Fill(const Rect& rect, Color color, int alpha) {
        if (alpha <= 0 || IsEmpty(Intersect(rect, clip))) return;
        // One opaque pixel of the colour, stretched over the rectangle at the fill's alpha.
        solid.Pixels()[0] =
            0xFF000000u | (std::uint32_t(color.r) << 16) | (std::uint32_t(color.g) << 8) | color.b;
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

    // An image resampled to width by height pixels, bilinearly in its premultiplied pixels, as
    // cairo filters a scaled image: past its edges it is transparent.
    DibSurface& Resampled(const Image& image, int width, int height) {
        auto& resampled = scaled[{&image, width, height}];
        if (resampled) return *resampled;
        resampled = std::make_unique<DibSurface>(width, height);
        std::uint32_t* to = resampled->Pixels();
        const auto texel = [&](int x, int y, int shift) -> double {
            if (x < 0 || y < 0 || x >= image.width || y >= image.height) return 0;
            return (image.At(x, y) >> shift) & 0xFF;
        };
        for (int y = 0; y < height; ++y) {
            const double sy = (y + 0.5) * image.height / height - 0.5;
            const int y0 = static_cast<int>(std::floor(sy));
            const double fy = sy - y0;
            for (int x = 0; x < width; ++x) {
                const double sx = (x + 0.5) * image.width / width - 0.5;
                const int x0 = static_cast<int>(std::floor(sx));
                const double fx = sx - x0;
                std::uint32_t pixel = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    const double top =
                        texel(x0, y0, shift) * (1 - fx) + texel(x0 + 1, y0, shift) * fx;
                    const double bottom =
                        texel(x0, y0 + 1, shift) * (1 - fx) + texel(x0 + 1, y0 + 1, shift) * fx;
                    const auto channel =
                        static_cast<std::uint32_t>(std::lround(top * (1 - fy) + bottom * fy));
                    pixel |= std::min<std::uint32_t>(channel, 255) << shift;
                }
                to[static_cast<std::size_t>(y) * width + x] = pixel;
            }
        }
        return *resampled;
    }

    DibSurface& surface;
    float scale;
    DibSurface solid;
    Rect clip;
    std::map<const Image*, std::unique_ptr<DibSurface>> sources;
    std::map<std::tuple<const Image*, int, int>, std::unique_ptr<DibSurface>> scaled;
};

}  // namespace

float SystemScaleFactor() noexcept {
    // Windows tells a process that is not DPI aware 96, whatever the setting: the process says it
    // is aware first, as its window will. Where it already is (Wine makes every process so), or
    // the system predates the call, this changes nothing.
    using SetAwareness = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
    if (HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
        const auto set = reinterpret_cast<SetAwareness>(
            reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
        if (set) set(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    }
    HDC screen = GetDC(nullptr);
    if (!screen) return 1.0f;
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<float>(dpi) / USER_DEFAULT_SCREEN_DPI : 1.0f;
}

void Paint(DibSurface& surface, const Inkvane& context, float scale) {
    GdiFlush();
    std::memset(surface.Pixels(), 0,
                static_cast<std::size_t>(surface.Width()) * surface.Height() * 4);
    GdiPainter painter(surface, scale);
    for (const DrawOp& op : context.Ops()) painter.Draw(op);
    GdiFlush();
}

Image RenderToImage(const Inkvane& context, int width, int height, float scale) {
    Image image = Image::Transparent(width, height);
    if (image.pixels.empty()) return image;
    DibSurface surface(image.width, image.height);
    Paint(surface, context, scale);
    std::memcpy(image.pixels.data(), surface.Pixels(), image.pixels.size() * 4);
    return image;
}

}  // namespace host
