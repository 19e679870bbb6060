/*
 * Builds a height field by midpoint displacement in a float buffer whose rows are 256 cells apart.
 * A seeded grid every 64 cells comes first, then diamond and square steps that halve the spacing
 * while the noise shrinks. Two smoothing sweeps follow, and then the heights are scaled to 0..255
 * into the caller's words. generateMap turns those heights into terrain words by comparing them
 * with levels cut from the four terrain shares.
 */
#include "game/mapgen/PlasmaGenerator.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/framework/TrackedHeap.h"
#include "functional/random/CRandom.h"
#include "game/gfx/MapMgr.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t STRIDE = 256;
constexpr uint32_t FIELD_CELLS = STRIDE * STRIDE;

class HeightField {
public:
    HeightField(uint32_t width, uint32_t height) : width(width), height(height)
    {
        values = static_cast<float*>(trackedAllocateArray(FIELD_CELLS, sizeof(float), "generatePlasma float[256*256]", __FILE__, __LINE__));
        std::memset(values, 0, FIELD_CELLS * sizeof(float));
    }
    ~HeightField() { _deallocate(values); }
    HeightField(const HeightField&) = delete;
    HeightField& operator=(const HeightField&) = delete;

    // Row 0, column 0 and everything outside the map read as 0.
    float sample(int x, int y) const
    {
        // Row 0 and column 0 read as zero, so every average that touches the top or left edge
        // counts those cells as 0.
        if (x <= 0 || y <= 0 || x >= int(width) || y >= int(height))
            return 0.0f;
        return values[uint32_t(y) * STRIDE + uint32_t(x)];
    }
    float& at(uint32_t x, uint32_t y) { return values[y * STRIDE + x]; }
    void store(uint32_t x, uint32_t y, float value)
    {
        if (x < STRIDE && y < STRIDE)
            at(x, y) = value < 0.0f ? 0.0f : value;
    }

    const uint32_t width;
    const uint32_t height;

private:
    float* values;
};

// crtRand() & 0xFF gives 0..255, which maps onto -amp..+amp: 0 gives -amp and 255 gives +amp. A
// random number is drawn even when amp is 0.
float noise(float amp) { return (float(crtRand() & 0xFF) - 127.5f) * 2.0f / 255.0f * amp; }

} // namespace

void generatePlasma(uint32_t* output, uint32_t width, uint32_t height, uint32_t seed, float roughness, float amplitude)
{
    TraceScope scope("generatePlasma");
    if (width == 0 || height == 0 || width > STRIDE || height > STRIDE)
        return;
    HeightField field(width, height);
    crtSrand(seed);

    for (uint32_t y = 0; y < height; y += 64) {
        for (uint32_t x = 0; x < width; x += 64) {
            // For a width of 256 the seeded columns are 0, 64, 128 and 192. Columns 0 and 192
            // count as edges and get 0.
            bool edge = x == 0 || y == 0 || x == width - 64 || y == height - 64;
            field.at(x, y) = edge ? 0.0f : float(crtRand()) * 2.0f / 255.0f;
        }
    }
    field.at(0, 0) = 0.0f;

    const float factor = std::pow(2.0f, -roughness);
    float amp = amplitude;
    // Diamond step: each square's centre takes the mean of its four corners plus noise. At step 1,
    // half is 0, so each cell takes the mean of itself and its right, lower and diagonal
    // neighbours.
    for (int step = 64;;) {
        const int half = step / 2;
        for (int y = 0; y < int(height); y += step) {
            for (int x = 0; x < int(width); x += step) {
                float v = 0.25f * (field.sample(x, y) + field.sample(x + step, y) + field.sample(x, y + step) +
                                   field.sample(x + step, y + step)) + noise(amp);
                field.store(uint32_t(x + half), uint32_t(y + half), v);
            }
        }
        // Square step, skipped at step 1: the right and lower edge midpoints take the mean of the
        // two corners on their edge and of the cells half a step to either side.
        if (step > 1) {
            for (int y = 0; y < int(height); y += step) {
                for (int x = 0; x < int(width); x += step) {
                    float right = 0.25f * (field.sample(x, y) + field.sample(x + step, y) + field.sample(x + half, y - half) +
                                           field.sample(x + half, y + half)) + noise(amp);
                    field.store(uint32_t(x + half), uint32_t(y), right);
                    float down = 0.25f * (field.sample(x, y) + field.sample(x, y + step) + field.sample(x - half, y + half) +
                                          field.sample(x + half, y + half)) + noise(amp);
                    field.store(uint32_t(x), uint32_t(y + half), down);
                }
            }
        }
        step = half;
        amp *= factor;
        if (step == 0)
            break;
        // Traced with amplitude A and factor f: steps 64, 32, 16, 8 and 4 use A, A f, A f^2, A f^3
        // and A f^4, while steps 2 and 1 get no noise.
        if (step < 4)
            amp = 0.0f;
    }

    // The range is taken before the smoothing sweeps, so smoothed values can scale past 0..255.
    // The clamp below holds them.
    float minimum = field.at(0, 0), maximum = minimum;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            minimum = std::fmin(minimum, field.at(x, y));
            maximum = std::fmax(maximum, field.at(x, y));
        }
    }
    for (int y = 0; y < int(height); ++y) {
        for (int x = 0; x < int(width); ++x) {
            float v = field.sample(x, y);
            // The forward sweep runs in raster order, so the left and upper neighbours already
            // hold smoothed values. Example: v 10 with neighbours 0 and 0 becomes 10 + 0.2 × (0 −
            // 20 + 0) = 6.
            field.at(uint32_t(x), uint32_t(y)) = v + 0.2f * (field.sample(x - 1, y) - 2.0f * v + field.sample(x, y - 1));
        }
    }
    for (int y = int(height) - 1; y >= 0; --y) {
        for (int x = int(width) - 1; x >= 0; --x) {
            float v = field.sample(x, y);
            field.at(uint32_t(x), uint32_t(y)) = v + 0.2f * (field.sample(x + 1, y) - 2.0f * v + field.sample(x, y + 1));
        }
    }

    // A flat field has no range to spread: it stays all zero.
    const float range = maximum - minimum;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // Example: minimum 0, range 2 and value 1 give 127.5, which truncates to 127.
            float scaled = range > 0.0f ? (255.0f / range) * (field.at(x, y) - minimum) : 0.0f;
            int value = int(scaled);
            output[y * STRIDE + x] = uint32_t(value < 0 ? 0 : value > 255 ? 255 : value);
        }
    }
}

void generateMap(uint32_t* output, uint32_t width, uint32_t height, const PlasmaMapParams& params, const MapMgr* terrainTypes)
{
    TraceScope scope("generateMap");
    logPrintf("1000 .mapdraw: Generating map with params:\n\t\t%d water\n\t\t%d desert\n\t\t%d grass\n\t\t%d swamp\n",
              params.water, params.desert, params.grass, params.swamp);
    if (!terrainTypes)
        return;
    // The shares are summed cumulatively in 64 bits, so four large 32-bit values cannot overflow
    // the sum. All-zero shares give equal quarters.
    int64_t w = params.water, d = w + params.desert, g = d + params.grass, t = g + params.swamp;
    if (t == 0)
        w = 1, d = 2, g = 3, t = 4;
    // Example: shares 30, 20, 40 and 10 give w 30, d 50, g 90 and t 100, which make the levels 76,
    // 127 and 229.
    const int levelW = int(w * 255 / t), levelD = int(d * 255 / t), levelG = int(g * 255 / t);
    logPrintf("1000 .mapdraw: Split tree set to < %d < %d > < %d > >.\n", levelD, levelW, levelG);

    generatePlasma(output, width, height, uint32_t(params.seed), float(params.roughness) * 0.01f, float(params.amplitude) * 0.01f);

    // Holds the lowest slot of each class, times 256. Class 0 stays at slot 0. The other classes
    // start at 0x1000, which is above slot × 256 for slots 0 to 15, so any present type of that
    // class replaces it.
    uint32_t firstType[4] = {0, 0x1000, 0x1000, 0x1000};
    for (uint32_t slot = 0; slot < uint32_t(MapMgr::TerrainTypeCount); ++slot) {
        const MapMgr::TerrainType& type = terrainTypes->terrainTypes[slot];
        if (type.present() && type.classValue < 4 && slot * 256 < firstType[type.classValue])
            firstType[type.classValue] = slot * 256;
    }
    for (uint32_t y = 0; y < height && y < STRIDE; ++y) {
        for (uint32_t x = 0; x < width && x < STRIDE; ++x) {
            uint32_t& word = output[y * STRIDE + x];
            int v = int(word);
            // The offset counts steps of 16 above the water level. For example, v 200 with level
            // 76 gives 12 − 4 = 8, and water cells get 0.
            int offset = (v >> 4) - (levelW >> 4);
            int terrainClass;
            // Water lies below both levels. Class 1 runs from the water level up to the desert
            // level, class 2 up to the grass level, and class 3 is everything above.
            if (v < levelD && v < levelW) {
                terrainClass = 0;
                offset = 0;
            } else if (v < levelD) {
                terrainClass = 1;
            } else if (v < levelG) {
                terrainClass = 2;
            } else {
                terrainClass = 3;
            }
            word = uint32_t(v) | firstType[terrainClass] | (uint32_t(offset) << 16);
        }
    }
}
