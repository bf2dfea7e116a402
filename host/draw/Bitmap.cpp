/*
 * Looks decals up in the host's art table and wraps their shared pixels as bitmaps, which then
 * answer for their own size.
 */
#include "host/draw/Bitmap.h"

#include "host/core/CallLog.h"
#include "host/draw/DecalArt.h"

Bitmap::Bitmap(host::ImagePtr image, DecalName decal) : image(std::move(image)), decal(decal) {}

Bitmap Bitmap::GetBitmap(DecalName decal, SupplierInterface* supplier) {
    host::RecordCall("Bitmap::GetBitmap", [&] {
        return host::CallArgs{{"decal", std::string(decal ? decal : "")},
                              {"supplier", host::ObjectName(supplier)}};
    });
    const host::DecalArt* art = host::DecalArt::Find(decal);
    if (!art) return Bitmap();
    // The name stored is the art's own, not the caller's pointer, so the bitmap does not depend on
    // how long the caller's string lives.
    return Bitmap(art->Image(), art->Name());
}

bool Bitmap::GetSize(int& width, int& height) const {
    host::RecordCall("Bitmap::GetSize", [&] {
        return host::CallArgs{{"bitmap", std::string(decal ? decal : host::ObjectName(image.get()))}};
    });
    if (!image || image->width <= 0 || image->height <= 0) return false;
    width = image->width;
    height = image->height;
    return true;
}
