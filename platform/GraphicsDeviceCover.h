// The pixels of a target that later draws certainly write over, so that an
// earlier draw whose every pixel lies among them can be left out: a frame
// drawn twice over itself costs the rasteriser one frame. Pixel (x, y) has
// its centre at (x, y) in vertex coordinates. Conservative both ways: a
// pixel counts as written only where the rasteriser cannot leave it, and a
// draw counts as hidden only where none of its pixels can lie outside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class CoverMask {
public:
    void reset(int width, int height);
    void coverAll();
    // Half-open: left <= x < right, top <= y < bottom.
    void coverRect(int left, int top, int right, int bottom);
    // Triangles of vertex positions (x then y floats, `stride` bytes apart),
    // three indices each, within the clip rectangle {left, top, right,
    // bottom} (half-open). Writes every pixel whose centre lies inside; an
    // edge two of them share leaves no pixel out, as the rasteriser gives a
    // centre on it to one of them.
    void coverTriangles(const float* positions, size_t stride, const uint32_t* indices, size_t indexCount,
                        const int clip[4]);
    // Whether every pixel the triangles, or the lines (two indices each,
    // a pixel wider), can reach inside the clip is written.
    bool coversTriangles(const float* positions, size_t stride, const uint32_t* indices, size_t indexCount,
                         const int clip[4]) const;
    bool coversLines(const float* positions, size_t stride, const uint32_t* indices, size_t indexCount,
                     const int clip[4]) const;
    bool coversRect(int left, int top, int right, int bottom) const;
    // Whether nothing is written yet.
    bool empty() const { return empty_; }

private:
    void setSpan(int y, int left, int right);
    bool spanSet(int y, int left, int right) const;
    int width_ = 0;
    int height_ = 0;
    int words_ = 0;
    bool empty_ = true;
    std::vector<uint64_t> bits_;
};

} // namespace platform
