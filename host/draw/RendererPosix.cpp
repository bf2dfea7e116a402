/*
 * Draws a display list with cairo and reads and writes PNG files through it. RenderToImage lays a
 * cairo surface directly over the result's pixels and calls Paint, which replays the operations in
 * order, each through OpPainter under its own clip. The PNG writers wrap an image's pixels the
 * same way, while ReadPNG copies rows out of a surface that cairo made. A wrapped image must
 * outlive its surface, and its pixel vector must not be resized meanwhile.
 */
#include <cairo.h>

#include <cstring>
#include <new>
#include <stdexcept>

#include "host/draw/Inkvane.h"
#include "host/draw/Renderer.h"
#include "host/draw/TextShaper.h"

namespace host {
namespace {

// Cairo takes components from 0 to 1 that are not premultiplied, so the colour is passed on
// without multiplying it by alpha.
void SetColor(cairo_t* cr, Color color, double alpha = 1.0) {
    cairo_set_source_rgba(cr, color.r / 255.0, color.g / 255.0, color.b / 255.0, alpha);
}

// A cairo surface over an image's pixels; cairo's ARGB32 rows of a given width have no padding,
// so the host's pixel vector is usable as it is. Cairo only reads it.
cairo_surface_t* SurfaceOver(const Image& image) {
    // RenderToImage also draws through such a surface, into a local image that is not const, so
    // writing past the cast is allowed there.
    auto* data = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(image.pixels.data()));
    return cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, image.width, image.height,
                                               image.width * 4);
}

// Draws one operation in absolute view coordinates. It leaves its source and line width set in the
// context, and relies on Paint to set the clip before and restore the state after.
struct OpPainter {
    cairo_t* cr;

    void operator()(const FillRectOp& op) const {
        SetColor(cr, op.color, op.alpha / 255.0);
        cairo_rectangle(cr, op.rect.left, op.rect.top, op.rect.Width(), op.rect.Height());
        cairo_fill(cr);
    }
    void operator()(const StrokeRectOp& op) const {
        // The stroke lies inside the rectangle, as a view's border does.
        const double half = op.width / 2.0;
        SetColor(cr, op.color);
        cairo_set_line_width(cr, op.width);
        // Cairo centres a stroke on its path, so the path is inset by half the width: for a
        // rectangle from 0 to 10 and a width of 2 it runs from 1 to 9, and the ink covers 0 to 2
        // and 8 to 10.
        cairo_rectangle(cr, op.rect.left + half, op.rect.top + half, op.rect.Width() - op.width,
                        op.rect.Height() - op.width);
        cairo_stroke(cr);
    }
    void operator()(const TextOp& op) const {
        TextShaper::For(op.font)->Draw(cr, ToUTF8(op.text), op.origin, op.color);
    }
    void operator()(const ImageOp& op) const {
        // Cairo would read width times height pixels whatever the vector holds, so an image with
        // fewer is skipped.
        if (!op.image || op.image->width <= 0 || op.image->height <= 0 ||
            op.image->pixels.size() <
                static_cast<std::size_t>(op.image->width) * op.image->height) {
            return;
        }
        cairo_surface_t* source = SurfaceOver(*op.image);
        cairo_set_source_surface(cr, source, op.origin.x, op.origin.y);
        cairo_paint_with_alpha(cr, op.opacity);
        // The context keeps its own reference to the source until Paint restores the state, so
        // this one can be dropped now.
        cairo_surface_destroy(source);
    }
};

}  // namespace

float SystemScaleFactor() noexcept {
    return 1.0f;
}

Image RenderToImage(const Inkvane& context, int width, int height, float scale) {
    Image image = Image::Transparent(width, height);
    if (image.pixels.empty()) return image;

    cairo_surface_t* surface = SurfaceOver(image);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    Paint(cr, context);
    // Cairo reports a lack of memory in its objects' status rather than by failing the call.
    const bool outOfMemory = cairo_status(cr) == CAIRO_STATUS_NO_MEMORY ||
                             cairo_surface_status(surface) == CAIRO_STATUS_NO_MEMORY;
    // The statuses are read first because these calls give up the objects. The flush makes sure
    // that all drawing has reached the image's memory before it is returned.
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    if (outOfMemory) throw std::bad_alloc();
    return image;
}

void Paint(cairo_t* cr, const Inkvane& context) {
    for (const DrawOp& op : context.Ops()) {
        if (op.clip.IsEmpty()) continue;
        // A cairo clip can only shrink, by intersection, until the state is restored; without the
        // save, each operation would also be cut by the clips before it.
        cairo_save(cr);
        cairo_rectangle(cr, op.clip.left, op.clip.top, op.clip.Width(), op.clip.Height());
        // This also clears the path, so the clip's rectangle does not become part of the next fill
        // or stroke.
        cairo_clip(cr);
        std::visit(OpPainter{cr}, op.op);
        cairo_restore(cr);
    }
}

void WritePNG(const Image& image, const std::string& path) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < static_cast<std::size_t>(image.width) * image.height) {
        throw std::runtime_error("cannot write an empty image to " + path);
    }
    cairo_surface_t* surface = SurfaceOver(image);
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("cannot write " + path + ": " + cairo_status_to_string(status));
    }
}

Image ReadPNG(const std::string& path) {
    Image image;
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    // Cairo returns a surface object even when loading fails, with the error in its status, so it
    // can be queried here and is destroyed on either outcome.
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    // A failed load or another pixel format leaves the image empty, which is how the caller learns
    // of it.
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
        (format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24)) {
        cairo_surface_flush(surface);
        image.width = cairo_image_surface_get_width(surface);
        image.height = cairo_image_surface_get_height(surface);
        image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        for (int y = 0; y < image.height; ++y) {
            // Source rows are found by the stride cairo reports, while the host's rows are packed.
            std::memcpy(&image.pixels[static_cast<std::size_t>(y) * image.width], data + y * stride,
                        static_cast<std::size_t>(image.width) * 4);
        }
        // A file without alpha leaves the alpha byte undefined: its pixels are opaque.
        if (format == CAIRO_FORMAT_RGB24) {
            for (std::uint32_t& pixel : image.pixels) pixel |= 0xFF000000u;
        }
    }
    cairo_surface_destroy(surface);
    return image;
}

bool EncodePNG(const Image& image,
               const std::function<bool(const unsigned char*, std::size_t)>& write) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < static_cast<std::size_t>(image.width) * image.height) {
        throw std::runtime_error("cannot encode an empty image");
    }
    // Cairo takes a plain function pointer, so the callback cannot capture and gets this through
    // its closure argument. The flag tells a stop asked for by write from a real failure.
    struct Stream {
        const std::function<bool(const unsigned char*, std::size_t)>& write;
        bool stopped = false;
    } stream{write};
    const auto toStream = [](void* closure, const unsigned char* data,
                             unsigned int length) -> cairo_status_t {
        auto* out = static_cast<Stream*>(closure);
        if (!out->write(data, length)) {
            out->stopped = true;
            return CAIRO_STATUS_WRITE_ERROR;
        }
        return CAIRO_STATUS_SUCCESS;
    };
    cairo_surface_t* surface = SurfaceOver(image);
    const cairo_status_t status = cairo_surface_write_to_png_stream(surface, toStream, &stream);
    cairo_surface_destroy(surface);
    // Tested before the status, because a stop also comes back as a write error and would
    // otherwise throw.
    if (stream.stopped) return false;
    if (status == CAIRO_STATUS_NO_MEMORY) throw std::bad_alloc();
    if (status != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error(std::string("cannot encode the PNG: ") +
                                 cairo_status_to_string(status));
    }
    return true;
}

}  // namespace host
