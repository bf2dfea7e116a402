#pragma once

#include "host/core/HostApi.h"
#include "host/draw/Image.h"

class SupplierInterface;

// Decals are named images of the host's own art; a decal's name is its text.
using DecalName = const char*;

inline constexpr DecalName kEventsInfoNormalDecal = "kEventsInfoNormalDecal";
inline constexpr DecalName kEventsWarningNormalDecal = "kEventsWarningNormalDecal";
inline constexpr DecalName kEventsErrorNormalDecal = "kEventsErrorNormalDecal";

// A host image by value; copies share the pixels. An empty bitmap has no size and draws nothing.
class HOST_API Bitmap {
public:
    Bitmap() = default;
    // A bitmap over pixels the host made itself, optionally under a decal name.
    explicit Bitmap(host::ImagePtr image, DecalName decal = nullptr);

    // The decal's bitmap, or an empty one for a name the host does not know. The supplier may be
    // null; decals do not depend on it.
    static Bitmap GetBitmap(DecalName decal, SupplierInterface* supplier);

    // The size in view units; false, leaving width and height untouched, when empty.
    bool GetSize(int& width, int& height) const;

    const host::ImagePtr& Image() const noexcept { return image; }
    // The decal name it was loaded by, or null.
    const char* DecalNameOf() const noexcept { return decal; }

private:
    host::ImagePtr image;
    DecalName decal = nullptr;
};
