// What a locked picture looks like: size, pixels, pitch and channel masks.
#pragma once

#include <cstdint>

struct SurfaceDesc {
    int32_t width = 0;
    int32_t height = 0;
    void* pixels = nullptr;
    int32_t pitch = 0;
    int32_t bitsPerPixel = 0;
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
    uint32_t alphaMask = 0;
};

// The program's own pictures are ARGB4444.
constexpr uint32_t ARGB4444_RED_MASK = 0x0F00;
constexpr uint32_t ARGB4444_GREEN_MASK = 0x00F0;
constexpr uint32_t ARGB4444_BLUE_MASK = 0x000F;
constexpr uint32_t ARGB4444_ALPHA_MASK = 0xF000;

inline SurfaceDesc makeArgb4444Desc(int32_t width, int32_t height, void* pixels)
{
    return SurfaceDesc{width, height, pixels, width * 2, 16, ARGB4444_RED_MASK, ARGB4444_GREEN_MASK,
                       ARGB4444_BLUE_MASK, ARGB4444_ALPHA_MASK};
}
