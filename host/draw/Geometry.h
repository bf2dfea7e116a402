#pragma once

#include <cstdint>

// Rectangles are (left, top, right, bottom): integer view units for views, floats for toolkit
// nodes. Nothing here normalises a rectangle; a right edge left of the left edge is kept as is.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const noexcept { return right - left; }
    int Height() const noexcept { return bottom - top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

template <class T>
struct PointT {
    T x{};
    T y{};
    friend bool operator==(const PointT&, const PointT&) = default;
};

struct RectF {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;

    float Width() const noexcept { return right - left; }
    float Height() const noexcept { return bottom - top; }
    bool Contains(PointT<float> p) const noexcept {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    RectF Offset(float dx, float dy) const noexcept {
        return {left + dx, top + dy, right + dx, bottom + dy};
    }
    RectF Intersect(const RectF& o) const noexcept;
    bool IsEmpty() const noexcept { return right <= left || bottom <= top; }
    friend bool operator==(const RectF&, const RectF&) = default;
};

inline RectF RectF::Intersect(const RectF& o) const noexcept {
    RectF r{left > o.left ? left : o.left, top > o.top ? top : o.top,
            right < o.right ? right : o.right, bottom < o.bottom ? bottom : o.bottom};
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

// The host's conversion from a view rectangle to a toolkit rectangle: the four values unchanged.
inline RectF ToRectF(const Rect& r) noexcept {
    return {static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
            static_cast<float>(r.bottom)};
}

// A small set of flags (modifier keys and the like).
template <class T>
class Flags {
public:
    constexpr Flags() noexcept = default;
    constexpr explicit Flags(T bits) noexcept : bits(bits) {}
    constexpr T Bits() const noexcept { return bits; }
    constexpr bool Has(T flag) const noexcept { return (bits & flag) == flag && flag != 0; }

private:
    T bits = 0;
};

// Modifier flags the tree passes with clicks.
constexpr unsigned char kModifierShift = 1;
constexpr unsigned char kModifierControl = 2;

// An opaque RGB colour; alpha is given separately where it matters.
struct Color {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Color&, const Color&) = default;
};
