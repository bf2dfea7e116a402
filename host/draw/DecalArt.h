#pragma once

#include "host/draw/Image.h"

namespace host {

// The host's own decal art: small images drawn with cairo the first time they are asked for.
class DecalArt {
public:
    // The decal of that name (compared by text), or null.
    static const DecalArt* Find(const char* name);

    const char* Name() const noexcept { return name; }
    // The pixels, drawn at first use and then shared.
    const ImagePtr& Image() const;

private:
    using Painter = void (*)(void* cairoContext, int size);

    DecalArt(const char* name, int size, Painter paint) : name(name), size(size), paint(paint) {}

    const char* name;
    int size;
    Painter paint;
    mutable ImagePtr image;
};

}  // namespace host
