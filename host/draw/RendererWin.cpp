#include "host/draw/Renderer.h"

// Debian has no cairo or pango for Windows: this build lays out, measures and dumps, but it
// cannot draw pixels.
namespace host {

NoRendererError::NoRendererError()
    : std::runtime_error(
          "this build has no renderer: cairo and pango are not available on Windows") {}

bool HasRenderer() noexcept {
    return false;
}

Image RenderToImage(const Inkvane&, int, int, float) {
    throw NoRendererError();
}

void WritePNG(const Image&, const std::string&) {
    throw NoRendererError();
}

Image ReadPNG(const std::string&) {
    throw NoRendererError();
}

bool EncodePNG(const Image&, const std::function<bool(const unsigned char*, std::size_t)>&) {
    throw NoRendererError();
}

}  // namespace host
