#pragma once

#include <string>

#include "host/draw/Image.h"

class Inkvane;

namespace host {

// Turns a context's display list into pixels: width by height pixels, each view unit scale
// pixels wide, starting at the context's absolute (0, 0) on a transparent background. Each
// operation is clipped to the clip recorded with it.
Image RenderToImage(const Inkvane& context, int width, int height, float scale = 1.0f);

// Writes image as a PNG file; throws std::runtime_error when it cannot.
void WritePNG(const Image& image, const std::string& path);

}  // namespace host
