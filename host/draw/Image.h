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

    // A fully transparent image; a negative size is taken as none.
    static Image Transparent(int width, int height) {
        Image image;
        image.width = width > 0 ? width : 0;
        image.height = height > 0 ? height : 0;
        image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, 0);
        return image;
    }

    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

using ImagePtr = std::shared_ptr<const Image>;

}  // namespace host
