/*
 * Turns integer view coordinates into float ones, adds the origin and passes the call on to the
 * Inkvane context, which adds its own offset and clip on top. Without a context the calls go to
 * the log and draw nothing.
 */
#include "host/draw/DC.h"

#include "host/core/CallLog.h"
#include "host/draw/Inkvane.h"

// The origin is copied, so the caller's point may go away afterwards; the context is kept as a
// bare pointer and must outlive its use here.
DC::DC(Inkvane* context, float scaleFactor, const PointT<float>* origin)
    : context(context), scaleFactor(scaleFactor), origin(origin ? *origin : PointT<float>{}) {}

void DC::FillRect(const Rect& rect, const Color& color, int alpha) {
    host::RecordCall("DC::FillRect", [&] {
        return host::CallArgs{
            {"left", std::int64_t{rect.left}},   {"top", std::int64_t{rect.top}},
            {"right", std::int64_t{rect.right}}, {"bottom", std::int64_t{rect.bottom}},
            {"r", std::int64_t{color.r}},        {"g", std::int64_t{color.g}},
            {"b", std::int64_t{color.b}},        {"alpha", std::int64_t{alpha}}};
    });
    if (!context) return;
    // With origin (10, 5), the rectangle (0, 0, 20, 8) reaches the context as (10, 5, 30, 13).
    context->FillRect(ToRectF(rect).Offset(origin.x, origin.y), color, alpha);
}

void DC::DrawImage(const Bitmap& bitmap, const PointT<int>& at, float opacity) {
    host::RecordCall("DC::DrawImage", [&] {
        const char* decal = bitmap.DecalNameOf();
        return host::CallArgs{
            {"bitmap", std::string(decal ? decal : host::ObjectName(bitmap.Image().get()))},
            {"x", std::int64_t{at.x}},
            {"y", std::int64_t{at.y}},
            {"opacity", double{opacity}}};
    });
    if (!context || !bitmap.Image()) return;
    context->DrawImage(bitmap.Image(),
                       {static_cast<float>(at.x) + origin.x, static_cast<float>(at.y) + origin.y},
                       opacity, bitmap.DecalNameOf());
}
