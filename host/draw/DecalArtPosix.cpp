/*
 * Paints a decal with cairo on a temporary ARGB surface, then copies the rows into a host image
 * that owns its pixels. Paint picks the painter for the shape; the painters share the centre c =
 * size / 2, while many of their vertical positions are fixed pixel values that fit a size of 16.
 */
#include <cairo.h>

#include <cstring>

#include "host/draw/DecalArt.h"

namespace host {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Cairo takes channels from 0 to 1, so the 0 to 255 values are divided by 255.
void SetColor(cairo_t* cr, int r, int g, int b) {
    cairo_set_source_rgb(cr, r / 255.0, g / 255.0, b / 255.0);
}

// Information: a blue disc with a white "i".
void PaintInfo(cairo_t* cr, int size) {
    const double c = size / 2.0;
    SetColor(cr, 0x2F, 0x7D, 0xD8);
    // The radius stops half a pixel short of the edge: at size 16 the disc runs from 0.5 to 15.5.
    cairo_arc(cr, c, c, c - 0.5, 0, 2 * kPi);
    cairo_fill(cr);
    SetColor(cr, 0xFF, 0xFF, 0xFF);
    // The dot spans y 3.2 to 5.8, which leaves a gap before the stem, from 6.5 to 12.5. Each fill
    // also clears the path, so the shapes do not join.
    cairo_arc(cr, c, 4.5, 1.3, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_rectangle(cr, c - 1.1, 6.5, 2.2, 6.0);
    cairo_fill(cr);
}

// Warning: an amber triangle with a dark "!".
void PaintWarning(cairo_t* cr, int size) {
    const double c = size / 2.0;
    SetColor(cr, 0xF2, 0xB1, 0x1B);
    cairo_move_to(cr, c, 0.5);
    cairo_line_to(cr, size - 0.5, size - 1.0);
    cairo_line_to(cr, 0.5, size - 1.0);
    cairo_close_path(cr);
    cairo_fill(cr);
    SetColor(cr, 0x3A, 0x2A, 0x00);
    cairo_rectangle(cr, c - 1.0, 4.5, 2.0, 6.0);
    cairo_fill(cr);
    // The dot spans y 11.4 to 13.6, below the bar's end at 10.5 and above the triangle's base at
    // 15.
    cairo_arc(cr, c, 12.5, 1.1, 0, 2 * kPi);
    cairo_fill(cr);
}

// Error: a red disc with a white cross.
void PaintError(cairo_t* cr, int size) {
    const double c = size / 2.0;
    SetColor(cr, 0xD8, 0x33, 0x2A);
    cairo_arc(cr, c, c, c - 0.5, 0, 2 * kPi);
    cairo_fill(cr);
    SetColor(cr, 0xFF, 0xFF, 0xFF);
    cairo_set_line_width(cr, 2.0);
    // Round caps add one pixel, half the line width, past each end of the arms, which run from 5
    // to 11 at size 16.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, c - 3, c - 3);
    cairo_line_to(cr, c + 3, c + 3);
    cairo_move_to(cr, c + 3, c - 3);
    cairo_line_to(cr, c - 3, c + 3);
    cairo_stroke(cr);
}

}  // namespace

host::Image DecalArt::Paint(Shape shape, int size) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    switch (shape) {
        case Shape::kInfo:
            PaintInfo(cr, size);
            break;
        case Shape::kWarning:
            PaintWarning(cr, size);
            break;
        case Shape::kError:
            PaintError(cr, size);
            break;
    }
    cairo_destroy(cr);
    // Pending drawing must be finished before the pixels are read directly.
    cairo_surface_flush(surface);

    // Cairo's ARGB32 is premultiplied, 32 bits a pixel in native order: the host's own format.
    host::Image pixels;
    pixels.width = size;
    pixels.height = size;
    pixels.pixels.resize(static_cast<std::size_t>(size) * size);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < size; ++y) {
        // Rows are copied one by one because cairo's stride may be wider than size * 4 bytes,
        // while the host's rows have no padding.
        std::memcpy(&pixels.pixels[static_cast<std::size_t>(y) * size], data + y * stride,
                    static_cast<std::size_t>(size) * 4);
    }
    // The surface owns data, so it can go only after the copy.
    cairo_surface_destroy(surface);
    return pixels;
}

}  // namespace host
