#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace host {

// Pixels of a host image: premultiplied ARGB, 32 bits a pixel, row after row.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

using ImagePtr = std::shared_ptr<const Image>;

}  // namespace host
