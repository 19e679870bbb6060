/*
 * Simulates rippling water on two 132 x 132 height fields, each a 128 x 128 grid with a two-cell
 * wrapping border, and refracts a 16-bit sea texture through them. initWaterEffect must run first:
 * it builds the sine and refraction tables, clears both fields, loads the texture and adds four
 * sources. Each stepWaterEffect call applies the sources to the current field, writes the next
 * heights into the other field and swaps the two pointers. renderWaterTexture then reads the field
 * the sources just disturbed and shifts each texture lookup by the local vertical height
 * difference.
 */
#include "game/mapview/WaterEffect.h"

#include "functional/random/CRandom.h"
#include "functional/render/DataCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

int32_t waterSine[256];
int32_t waterRefraction[512];
uint8_t waterTexture[WATER_TEXTURE_BYTES];

namespace {

int32_t fieldA[WATER_FIELD * WATER_FIELD];
int32_t fieldB[WATER_FIELD * WATER_FIELD];
int32_t* current = fieldA;
int32_t* previous = fieldB;
WaterSource sources[WATER_MAX_SOURCES];
int32_t sourceCount = 0;

int32_t& at(int32_t* field, int32_t column, int32_t row)
{
    return field[row * WATER_FIELD + column];
}

void disturbLine(const WaterSource& s, int32_t amount, int32_t dx, int32_t dy)
{
    // Covers 2 x halfLength cells: halfLength 10 touches offsets -10 to 9.
    for (int32_t i = -s.halfLength; i < s.halfLength; ++i)
        disturbWater(s.x + dx * i, s.y + dy * i, amount);
}

void applySource(const WaterSource& s)
{
    const int32_t w = waterSine[(s.phase + s.phaseOffset) & 255];
    // Example: w = 255 with amplitude 100 gives 99.
    const int32_t swung = (w * s.amplitude) >> 8;
    // Kind 0 hits a random wrapped cell, and kinds 1 to 3 hit a point, with kind 1 moving x by the
    // sine. Kinds 4 to 11 draw lines stepping (1,0), (0,1), (1,1) and (-1,1), and the odd kind of
    // each pair uses the swung amount.
    switch (s.kind) {
    case 0: {
        const int32_t x = crtRand();
        const int32_t y = crtRand();
        disturbWater(x, y, s.amplitude);
        break;
    }
    case 1: disturbWater(s.x + w, s.y, s.amplitude); break;
    case 2: disturbWater(s.x, s.y, s.amplitude); break;
    case 3: disturbWater(s.x, s.y, swung); break;
    case 4: disturbLine(s, s.amplitude, 1, 0); break;
    case 5: disturbLine(s, swung, 1, 0); break;
    case 6: disturbLine(s, s.amplitude, 0, 1); break;
    case 7: disturbLine(s, swung, 0, 1); break;
    case 8: disturbLine(s, s.amplitude, 1, 1); break;
    case 9: disturbLine(s, swung, 1, 1); break;
    case 10: disturbLine(s, s.amplitude, -1, 1); break;
    case 11: disturbLine(s, swung, -1, 1); break;
    default: break;
    }
}

// Grid rows 0-1 are copied into the bottom border and rows 126-127 into the top, then the same is
// done for columns, which also fills the corners, so the stencil's two-cell reach sees wrapped
// neighbours.
void wrapBorder(int32_t* field)
{
    const size_t row = sizeof(int32_t) * WATER_FIELD;
    std::memcpy(&at(field, 0, 130), &at(field, 0, 2), row);
    std::memcpy(&at(field, 0, 131), &at(field, 0, 3), row);
    std::memcpy(&at(field, 0, 0), &at(field, 0, 128), row);
    std::memcpy(&at(field, 0, 1), &at(field, 0, 129), row);
    for (int32_t r = 0; r < WATER_FIELD; ++r) {
        at(field, 0, r) = at(field, 128, r);
        at(field, 1, r) = at(field, 129, r);
        at(field, 130, r) = at(field, 2, r);
        at(field, 131, r) = at(field, 3, r);
    }
}

} // namespace

void disturbWater(int32_t x, int32_t y, int32_t amount)
{
    // Example: x = -1 masks to 127 and lands in field column 129.
    at(current, (x & 127) + 2, (y & 127) + 2) += amount;
}

int32_t waterHeight(int32_t x, int32_t y)
{
    return at(current, (x & 127) + 2, (y & 127) + 2);
}

int32_t previousWaterHeight(int32_t x, int32_t y)
{
    return at(previous, (x & 127) + 2, (y & 127) + 2);
}

int32_t addWaterSource(int32_t kind, int32_t amplitude, int32_t phaseStep, int32_t phaseOffset, int32_t halfLength,
                       int32_t x, int32_t y)
{
    // When the table is full, the count comes back unchanged and the source is dropped. New
    // sources start at phase 0.
    if (sourceCount >= WATER_MAX_SOURCES)
        return sourceCount;
    sources[sourceCount++] = WaterSource{amplitude, phaseStep, phaseOffset, halfLength, 0, x, y, kind};
    return sourceCount;
}

void initWaterEffect()
{
    sourceCount = 0;
    for (int32_t i = 0; i < 256; ++i)
        waterSine[i] = int32_t(255.0 * std::sin(double(i) * 3.14159654 * 0.0078125));
    std::fill(std::begin(fieldA), std::end(fieldA), 0);
    std::fill(std::begin(fieldB), std::end(fieldB), 0);
    current = fieldA;
    previous = fieldB;
    for (int32_t i = 0; i < 512; ++i) {
        const int32_t k = i - 255;
        const double s = 0.5 * std::sin(std::atan(0.25 * k));
        const double t = std::tan(std::asin(s));
        // The result keeps the sign of k: k = 10 gives about 2.6, stored as 2, and k = -10 gives
        // -2.
        waterRefraction[i] = int32_t(k >= 0 ? k * t * 0.5 : k * t * -0.5);
    }
    if (ImageDataCacheNode* sea = theDataCache().loadImage("mare.tga")) {
        const SurfaceDesc& image = sea->surface;
        if (image.pixels && image.width > 0 && image.height > 0) {
            // Rows may be padded: copy row by row up to the half that is read.
            size_t copied = 0;
            const size_t rowBytes = size_t(image.width) * 2;
            for (int32_t row = 0; row < image.height && copied < 32768; ++row) {
                const size_t n = std::min(rowBytes, size_t(32768) - copied);
                std::memcpy(waterTexture + copied,
                            static_cast<const uint8_t*>(image.pixels) + size_t(row) * size_t(image.pitch), n);
                copied += n;
            }
            // The copied 32768 bytes are repeated until all 131072 bytes hold texture.
            std::memcpy(waterTexture + 32768, waterTexture, 32768);
            std::memcpy(waterTexture + 65536, waterTexture, 65536);
        }
    }
    // Four swung line sources sit in the four quadrants, a quarter turn apart in phase.
    addWaterSource(5, 100, 7, 0, 10, 32, 32);
    addWaterSource(7, 100, 13, 64, 10, 96, 32);
    addWaterSource(9, 100, 17, 128, 10, 32, 96);
    addWaterSource(11, 100, 19, 192, 10, 96, 96);
}

void stepWaterEffect()
{
    for (int32_t i = 0; i < sourceCount; ++i) {
        applySource(sources[i]);
        sources[i].phase = (sources[i].phase + sources[i].phaseStep) & 255;
    }
    wrapBorder(current);
    for (int32_t r = 2; r < 130; ++r) {
        for (int32_t c = 2; c < 130; ++c) {
            auto s = [&](int32_t dx, int32_t dy) { return at(current, c + dx, r + dy); };
            const int32_t n = s(0, -1) + s(0, 1) + s(-1, 0) + s(1, 0);
            const int32_t d = s(-1, -1) + s(1, -1) + s(-1, 1) + s(1, 1);
            const int32_t k = s(-1, -2) + s(1, -2) + s(-1, 2) + s(1, 2) + s(-2, -1) + s(-2, 1) + s(2, -1) + s(2, 1);
            const int32_t f = s(0, -2) + s(0, 2) + s(-2, 0) + s(2, 0);
            int32_t& p = at(previous, c, r);
            // Weights are 2 for edge neighbours, 1 for diagonals, 1/4 for the eight knight-move
            // cells and 1/2 for cells two away. They total 16, so >> 3 gives twice the weighted
            // average, from which the older height is subtracted.
            const int32_t v = ((2 * n + d + (k >> 2) + (f >> 1)) >> 3) - p;
            // Damps by about 1/128 each step.
            p = v - (v >> 7);
        }
    }
    // After the swap, current holds the new heights and previous holds the field the sources
    // disturbed.
    std::swap(current, previous);
}

void renderWaterTexture(uint16_t* out)
{
    const int32_t* field = previous;
    for (int32_t r = 0; r < WATER_GRID; ++r) {
        for (int32_t c = 0; c < WATER_GRID; ++c) {
            const int32_t h0 = field[(r + 2) * WATER_FIELD + c + 2];
            const int32_t h1 = field[(r + 3) * WATER_FIELD + c + 2];
            // Example: h0 - h1 = 20 gives d = 265, refraction index k = 10 and a shift of 2
            // pixels.
            const int32_t d = std::clamp(((h0 - h1) >> 1) + 255, 0, 511);
            const int32_t o = waterRefraction[d];
            // |o| is at most 73, so the index stays inside the texture's second half and after.
            uint16_t source;
            std::memcpy(&source, waterTexture + 2 * (32768 + 256 * r + c + o), 2);
            // Keeps the low 12 bits of the source pixel and forces the top four bits to a
            // constant.
            out[128 * r + c] = uint16_t((source & 0x0FFF) | 0xC000);
        }
    }
}
