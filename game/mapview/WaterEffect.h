// The animated water texture: a wave simulation on a wrapping 128 x 128 grid
// of heights, disturbed by a few sources, refracting the sea picture
// "mare.tga" into 16-bit pixels under a fixed alpha.
#pragma once

#include <cstdint>

constexpr int32_t WATER_GRID = 128;
constexpr int32_t WATER_FIELD = WATER_GRID + 4;  // two wrap rows and columns on each side
constexpr int32_t WATER_MAX_SOURCES = 30;
constexpr uint32_t WATER_TEXTURE_BYTES = 131072;

struct WaterSource {
    int32_t amplitude;
    int32_t phaseStep;
    int32_t phaseOffset;
    int32_t halfLength;
    int32_t phase;  // 0 to 255
    int32_t x;
    int32_t y;
    int32_t kind;   // 0 to 11
};

extern int32_t waterSine[256];
extern int32_t waterRefraction[512];
extern uint8_t waterTexture[WATER_TEXTURE_BYTES];

void initWaterEffect();
// The new count; a source beyond the thirtieth is not added.
int32_t addWaterSource(int32_t kind, int32_t amplitude, int32_t phaseStep, int32_t phaseOffset, int32_t halfLength,
                       int32_t x, int32_t y);
// Any position wraps onto the grid.
void disturbWater(int32_t x, int32_t y, int32_t amount);
void stepWaterEffect();
// 128 x 128 pixels in rows of 128.
void renderWaterTexture(uint16_t* out);

// The height of cell (x, y) of the current field, or of the previous field
// (the one the last step's sources disturbed); x and y wrap.
int32_t waterHeight(int32_t x, int32_t y);
int32_t previousWaterHeight(int32_t x, int32_t y);
