// A rectangle in pixels: top-left corner and size.
#pragma once

#include <algorithm>
#include <cstdint>

struct Rect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    friend bool operator==(const Rect&, const Rect&) = default;
};

// Rectangles that only touch along an edge give width or height 0 there;
// apart, or both empty at the same place, give {0, 0, 0, 0}.
inline Rect intersectRects(const Rect& a, const Rect& b)
{
    int64_t d1 = int64_t(a.x) + a.width - b.x;
    int64_t d2 = int64_t(b.x) + b.width - a.x;
    int64_t d3 = int64_t(a.y) + a.height - b.y;
    int64_t d4 = int64_t(b.y) + b.height - a.y;
    if (d1 < 0 || d2 < 0 || d3 < 0 || d4 < 0 || (d1 == 0 && d2 == 0 && d3 == 0 && d4 == 0))
        return Rect{};
    int32_t x = std::max(a.x, b.x);
    int32_t y = std::max(a.y, b.y);
    int64_t right = std::min(int64_t(a.x) + a.width, int64_t(b.x) + b.width);
    int64_t bottom = std::min(int64_t(a.y) + a.height, int64_t(b.y) + b.height);
    return Rect{x, y, int32_t(right - x), int32_t(bottom - y)};
}
