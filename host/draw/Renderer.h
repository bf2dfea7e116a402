#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>

#include "host/core/HostApi.h"
#include "host/draw/Image.h"

class Inkvane;
struct _cairo;

namespace host {

// Raised by the functions below in a build without a renderer: Windows, for which there is no
// cairo or pango.
class HOST_API NoRendererError : public std::runtime_error {
public:
    NoRendererError();
};

// Whether this build can turn drawing into pixels and read or write PNG files.
HOST_API bool HasRenderer() noexcept;

// Turns a context's display list into pixels: width by height pixels, each view unit scale
// pixels wide, starting at the context's absolute (0, 0) on a transparent background. Each
// operation is clipped to the clip recorded with it. Throws std::bad_alloc when memory runs out.
HOST_API Image RenderToImage(const Inkvane& context, int width, int height, float scale = 1.0f);
// Draws a context's display list into a cairo context, in its user space: what RenderToImage
// draws, for a front end that has its own surface (a window's).
HOST_API void Paint(_cairo* cr, const Inkvane& context);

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
