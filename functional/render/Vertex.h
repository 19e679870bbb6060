// The transformed vertices the drivers draw: screen pixels, z 0 and rhw 1,
// ARGB8888 colours. The format codes name which fields follow x, y, z, rhw.
#pragma once

#include <cstdint>

constexpr uint32_t VERTEX_FORMAT_COLOURED = 0x44;
constexpr uint32_t VERTEX_FORMAT_TEXTURED = 0x144;
constexpr uint32_t VERTEX_FORMAT_LINE = 0x1C4;

struct ColouredVertex {
    float x, y, z, rhw;
    uint32_t colour;
};
static_assert(sizeof(ColouredVertex) == 20);

struct TexturedVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(TexturedVertex) == 28);

struct LineVertex {
    float x, y, z, rhw;
    uint32_t colour;
    uint32_t specular;
    float u, v;
};
static_assert(sizeof(LineVertex) == 32);

// Each 4-bit channel n becomes n * 17, so 0xF is exactly 0xFF.
constexpr uint32_t argb4444ToArgb8888(uint16_t colour)
{
    return uint32_t((colour >> 12) & 15) * 17 << 24 | uint32_t((colour >> 8) & 15) * 17 << 16 |
           uint32_t((colour >> 4) & 15) * 17 << 8 | uint32_t(colour & 15) * 17;
}
