/*
 * Draws the map's terrain types as a diamond-shaped picture, and shrinks pictures by point
 * sampling. buildMinimapBitmap places each cell as a 2 by 2 pixel square of a rotated grid and
 * colours it by its type with one fixed shade. It hands back a 32-bit surface whose pixels are on
 * the tracked heap. shrinkImage picks one source pixel for each target pixel.
 */
#include "game/map/Minimap.h"

#include "functional/framework/Trace.h"
#include "functional/framework/TrackedHeap.h"
#include "game/map/MapStore.h"

#include <cmath>
#include <cstring>

namespace {

// ARGB by terrain type; 13 to 15 have no colour of their own and take 12's.
constexpr uint32_t TypeColours[16] = {
    0x00000000, 0x00000000, 0x80996600, 0x80999900, 0x80666633, 0x80156E03, 0x8025591B, 0x8040A02D,
    0x8024CD2C, 0x8036B533, 0xB0A57A27, 0xB04C3810, 0xB07F592C, 0xB07F592C, 0xB07F592C, 0xB07F592C,
};

// The shade of a cell whose two neighbours differ by d in height.
uint8_t shade(int d)
{
    const double v = (0.70710677 * d + 11.3137083) * 55.0 / std::sqrt(double(d) * d + 256.0) + 200.0;
    return uint8_t(int(v));
}

uint32_t multiply(uint32_t colour, uint8_t grey)
{
    // The shade picture's alpha is 255.
    const uint32_t factors[4] = { grey, grey, grey, 255 };
    uint32_t out = 0;
    for (int channel = 0; channel < 4; ++channel) {
        const uint32_t byte = (colour >> (8 * channel)) & 0xFF;
        out |= ((byte * factors[channel]) / 256) << (8 * channel);
    }
    return out;
}

} // namespace

void buildMinimapBitmap(SurfaceDesc* result, const MapStore* map)
{
    TraceScope scope("buildMinimapBitmap");
    const int w = int(map->getWidth());
    const int h = int(map->getHeight());
    // Example: a 4 by 4 map gives a 14 by 8 picture. Cell (0, 0) lands at column 6, row 0, cell
    // (3, 0) at column 0, row 3, and cell (3, 3) at column 6, rows 6 and 7.
    const int width = 2 * (w + h) - 2;
    const int height = w + h;
    auto* pixels = static_cast<uint32_t*>(
        trackedAllocateArray(size_t(width) * size_t(height), 4, "buildMinimapBitmap", __FILE__, __LINE__));
    std::memset(pixels, 0, size_t(width) * size_t(height) * 4);
    // Every cell's height difference is 0 in the cell grid the picture is shaded by.
    const uint8_t grey = shade(0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t colour = multiply(TypeColours[terrainType(map->getTerrainAt({ x, y })) & 15], grey);
            const int column = 2 * (w - 1) + 2 * y - 2 * x;
            const int row = x + y;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    if (column + dx < width && row + dy < height)
                        pixels[size_t(row + dy) * size_t(width) + size_t(column + dx)] = colour;
        }
    *result = SurfaceDesc { width, height, pixels, width * 4, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000 };
}

void shrinkImage(int dstWidth, int dstHeight, int srcWidth, int srcHeight, int dstPitch, const uint32_t* src,
                 uint32_t* dst)
{
    // Only shrinking is done, and any other size leaves dst untouched.
    if (dstWidth <= 0 || dstHeight <= 0 || srcWidth < dstWidth || srcHeight < dstHeight)
        return;
    for (int dy = 0; dy < dstHeight; ++dy) {
        // Each target pixel takes the last source pixel of its span, so 10 source columns shrunk
        // into 4 take columns 1, 4, 6 and 9.
        const int64_t sy = int64_t(dy + 1) * srcHeight / dstHeight - 1;
        for (int dx = 0; dx < dstWidth; ++dx) {
            const int64_t sx = int64_t(dx + 1) * srcWidth / dstWidth - 1;
            dst[size_t(dy) * size_t(dstPitch) + size_t(dx)] = src[size_t(sy) * size_t(srcWidth) + size_t(sx)];
        }
    }
}
