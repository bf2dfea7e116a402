#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>

#include "host/core/HostApi.h"
#include "host/draw/DibSurface.h"
#include "host/draw/Image.h"

class Inkvane;
struct _cairo;

namespace host {

// Turns a context's display list into pixels: width by height pixels, each view unit scale
// pixels wide, starting at the context's absolute (0, 0) on a transparent background. Each
// operation is clipped to the clip recorded with it. Throws std::bad_alloc when memory runs out.
HOST_API Image RenderToImage(const Inkvane& context, int width, int height, float scale = 1.0f);
// Draws a context's display list into a cairo context, in its user space: what RenderToImage
// draws, for a front end that has its own surface (a window's). Cairo builds only.
HOST_API void Paint(_cairo* cr, const Inkvane& context);

// The scale a drawing that no window shows is made at: on Windows the system's DPI over 96 (its
// "LogPixels" setting), what a window on the primary monitor would be given; 1 elsewhere, where
// only a window knows its scale.
HOST_API float SystemScaleFactor() noexcept;

// Draws a context's display list into surface, cleared first to transparent, each view unit scale
// pixels wide: what RenderToImage draws, for a window that copies the surface to the screen.
// Windows builds only.
HOST_API void Paint(DibSurface& surface, const Inkvane& context, float scale = 1.0f);

// Writes image as a PNG file; throws std::runtime_error when it cannot.
HOST_API void WritePNG(const Image& image, const std::string& path);

// Reads a PNG file into host pixels; an empty image when it cannot.
HOST_API Image ReadPNG(const std::string& path);

// Encodes image as a PNG, handing the bytes to write as they are made; write returns false to
// stop. Returns false when write stopped it. Throws std::bad_alloc when memory runs out and
// std::runtime_error for an image that cannot be encoded.
HOST_API bool EncodePNG(const Image& image,
                        const std::function<bool(const unsigned char*, std::size_t)>& write);

}  // namespace host
