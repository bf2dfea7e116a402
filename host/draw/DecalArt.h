#pragma once

#include "host/core/HostApi.h"
#include "host/draw/Image.h"

namespace host {

// The host's own decal art: small images drawn the first time they are asked for, with cairo,
// or with GDI on Windows.
class HOST_API DecalArt {
public:
    // The decal of that name (compared by text), or null.
    static const DecalArt* Find(const char* name);

    const char* Name() const noexcept { return name; }
    // The pixels, drawn at first use and then shared.
    const ImagePtr& Image() const;

private:
    enum class Shape { kInfo, kWarning, kError };

    DecalArt(const char* name, int size, Shape shape) : name(name), size(size), shape(shape) {}

    // Draws shape at size by size pixels, with the platform's drawing engine.
    static host::Image Paint(Shape shape, int size);

    const char* name;
    int size;
    Shape shape;
    mutable ImagePtr image;
};

}  // namespace host
