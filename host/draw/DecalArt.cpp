/*
 * Finds decals by a linear search through a fixed table; an entry's pixels are painted on its
 * first Image call and kept there.
 */
#include "host/draw/DecalArt.h"

#include <cstring>

namespace host {
namespace {

constexpr int kSeverityDecalSize = 16;

}  // namespace

const DecalArt* DecalArt::Find(const char* name) {
    // Being static, the entries outlive every pointer Find returns and keep their painted pixels
    // for later calls.
    static const DecalArt decals[] = {
        {"kEventsInfoNormalDecal", kSeverityDecalSize, Shape::kInfo},
        {"kEventsWarningNormalDecal", kSeverityDecalSize, Shape::kWarning},
        {"kEventsErrorNormalDecal", kSeverityDecalSize, Shape::kError},
    };
    if (!name) return nullptr;
    for (const DecalArt& decal : decals) {
        if (std::strcmp(decal.name, name) == 0) return &decal;
    }
    return nullptr;
}

const ImagePtr& DecalArt::Image() const {
    if (!image) image = std::make_shared<const host::Image>(Paint(shape, size));
    return image;
}

}  // namespace host
