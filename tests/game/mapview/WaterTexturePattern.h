// A sea picture of many colours in the water effect's texture, so that every
// move of the water changes the picture it renders.
#pragma once

#include "game/mapview/WaterEffect.h"

#include <cstdint>
#include <cstring>

inline void fillWaterTexturePattern()
{
    for (size_t i = 0; i < WATER_TEXTURE_BYTES / 2; ++i) {
        const uint16_t pixel = uint16_t(i * 7 + (i >> 8) * 13) | 0xF000;
        std::memcpy(waterTexture + 2 * i, &pixel, 2);
    }
}
