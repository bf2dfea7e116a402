#pragma once

#include <cstdint>
#include <optional>

#include "host/draw/Image.h"

// Unpacks the host's premultiplied ARGB pixels for tests.
struct Argb {
    int a, r, g, b;
};

inline Argb Unpack(std::uint32_t p) {
    return {static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 0xFF),
            static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
}

// The rightmost column holding a pixel at least that opaque, if any.
inline std::optional<int> RightmostInk(const host::Image& image, int minAlpha = 96) {
    for (int x = image.width - 1; x >= 0; --x) {
        for (int y = 0; y < image.height; ++y) {
            if (Unpack(image.At(x, y)).a >= minAlpha) return x;
        }
    }
    return std::nullopt;
}
