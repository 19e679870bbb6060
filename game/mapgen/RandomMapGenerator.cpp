/*
 * MapStore::generateMap builds terrain from stamped height images. Random stamp placements add
 * weights to a float height field and colour hints to the terrain words. A histogram of the scaled
 * heights then sets the water, desert and grass levels so that each class gets its share of the
 * cells. Cells then take their class's lowest type, uniform interiors are varied, random walks
 * scatter patches, and repeated neighbour passes retype cells where neighbouring classes differ.
 * Classification must follow the stamping because it replaces the hints.
 */
#include "game/mapgen/RandomMapGenerator.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/framework/TrackedHeap.h"
#include "functional/fs/FSFile.h"
#include "functional/fs/FSRootSystem.h"
#include "functional/random/CRandom.h"
#include "game/gfx/MapMgr.h"
#include "game/map/MapStore.h"
#include "game/mapgen/TerrainTypeTable.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The terrain array is 256 × 256 whatever the map size. Classification and interior variation walk
// all of it, while stamping and walks stay inside the map.
constexpr uint32_t CELLS = 256 * 256;
using TerrainBits::HeightShift;
using TerrainBits::TypeMask;
using TerrainBits::TypeShift;
using TerrainBits::VariantMask;
// The generator writes variant, type and height and keeps the bits above them.
constexpr uint32_t KeptBits = ~(VariantMask | TypeMask | TerrainBits::HeightMask);

// A tracked buffer released on every way out of the generator.
template <class T> class TrackedArray {
public:
    TrackedArray(uint32_t count, const char* owner)
    {
        data = static_cast<T*>(trackedAllocateArray(count, sizeof(T), owner, __FILE__, __LINE__));
        // Zeroed so that the histogram starts from empty counts and the height field from flat
        // ground.
        std::memset(data, 0, count * sizeof(T));
    }
    ~TrackedArray() { _deallocate(data); }
    TrackedArray(const TrackedArray&) = delete;
    TrackedArray& operator=(const TrackedArray&) = delete;
    T& operator[](uint32_t i) { return data[i]; }

private:
    T* data;
};

uint32_t variantCountOf(const MapMgr& mapMgr, uint32_t type) { return mapMgr.terrainTypes[type & 15].variantCount(); }

uint8_t addSaturated(uint8_t a, uint8_t b) { return uint8_t(a + b > 255 ? 255 : a + b); }

// Returns the first level at or after from whose cumulative count reaches the threshold, or
// HEIGHT_INDEX_COUNT when none does. Starting from the previous level keeps water ≤ desert ≤
// grass.
uint32_t findLevel(const uint32_t* cumulative, uint32_t from, uint64_t threshold)
{
    uint32_t level = from;
    while (level < uint32_t(HEIGHT_INDEX_COUNT) && cumulative[level] < threshold)
        ++level;
    return level;
}

} // namespace

std::vector<HeightStamp> loadHeightStamps()
{
    std::vector<HeightStamp> stamps;
    if (!theRootSystem)
        return stamps;
    // Files are tried as bump_01, bump_02 and so on. The first missing one ends the list, so files
    // after a gap are never loaded.
    for (int n = 1; n <= MAX_HEIGHT_STAMPS; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "bump_%02d.tga.raw", n);
        FSFile* file = theRootSystem->open(name);
        if (!file)
            break;
        // Zero-filled first, so that a short file leaves no stale bytes.
        HeightStamp stamp(HEIGHT_STAMP_BYTES, 0);
        int32_t got = file->read(stamp.data(), int32_t(HEIGHT_STAMP_BYTES));
        if (got != int32_t(HEIGHT_STAMP_BYTES))
            logPrintf("3000 .mapdraw: Height stamp %s holds %d bytes instead of %u.\n", name, got, HEIGHT_STAMP_BYTES);
        delete file;
        stamps.push_back(std::move(stamp));
    }
    return stamps;
}

float stampHeights(MapStore& map, float* heights, const std::vector<HeightStamp>& stamps, const uint8_t stampCounts[MAX_HEIGHT_STAMPS])
{
    const int width = int(map.getWidth());
    const int height = int(map.getHeight());
    uint32_t* terrain = map.getTerrainWords();
    float maximum = 0.0f;
    for (size_t i = 0; i < size_t(MAX_HEIGHT_STAMPS) && i < stamps.size(); ++i) {
        const uint8_t* stamp = stamps[i].data();
        // Stamp i is placed stampCounts[i] times, with its top-left corner 64 cells above and left
        // of a random cell. Pixels that fall off the map are skipped.
        for (uint8_t count = stampCounts[i]; count > 0; --count) {
            int cx = crtRand() % width;
            int cy = crtRand() % height;
            for (int j = 0; j < HEIGHT_STAMP_SIZE; ++j) {
                for (int k = 0; k < HEIGHT_STAMP_SIZE; ++k) {
                    int x = cx + k - 64;
                    int y = cy + j - 64;
                    if (x < 0 || y < 0 || x >= width || y >= height)
                        continue;
                    const uint8_t* pixel = stamp + uint32_t(j * HEIGHT_STAMP_SIZE + k) * 4;
                    uint32_t cell = uint32_t(y) * 256 + uint32_t(x);
                    uint8_t weight = pixel[3];
                    // Byte 3 is the weight added to the height. Bytes 0-2 are added, saturating,
                    // into the word's low three bytes only where the weight is non-zero, and bits
                    // 24 and up end as zero.
                    float h = float(weight) + heights[cell];
                    if (weight != 0) {
                        uint32_t word = terrain[cell];
                        terrain[cell] = uint32_t(addSaturated(uint8_t(word), pixel[0])) |
                                        uint32_t(addSaturated(uint8_t(word >> 8), pixel[1])) << 8 |
                                        uint32_t(addSaturated(uint8_t(word >> 16), pixel[2])) << 16;
                    }
                    heights[cell] = h;
                    if (h > maximum)
                        maximum = h;
                }
            }
        }
    }
    // The largest height seen at a covered cell, or 0 when no stamp was placed.
    return maximum;
}

// Maps the largest height onto index 1023. Below 0.1, when almost nothing was stamped, the scale
// is 1. Example: a maximum of 510 gives about 2.006, so a height of 255 lands on index 511.
float heightScale(float maximum) { return maximum >= 0.1f ? 1023.0f / maximum : 1.0f; }

uint32_t heightIndex(const float* heights, uint32_t cell, float scale)
{
    int n = int(scale * heights[cell]);
    return uint32_t(n < 0 ? 0 : n > 1023 ? 1023 : n);
}

SplitLevels computeSplitLevels(const MapStore& map, const float* heights, float scale, int32_t water, int32_t desert,
                               int32_t grass, int32_t swamp)
{
    const uint32_t width = map.getWidth();
    const uint32_t height = map.getHeight();
    TrackedArray<uint32_t> histogram(HEIGHT_INDEX_COUNT, "MapStore::generateMap unsigned[1024]");
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            histogram[heightIndex(heights, y * 256 + x, scale)]++;
    for (uint32_t j = 1; j < uint32_t(HEIGHT_INDEX_COUNT); ++j)
        histogram[j] += histogram[j - 1];

    // The sums are 64-bit so that cells times a share cannot overflow. All-zero shares fall back
    // to equal quarters.
    uint64_t cells = uint64_t(width) * height;
    uint64_t w = uint64_t(water), wd = w + uint64_t(desert), wdg = wd + uint64_t(grass), t = wdg + uint64_t(swamp);
    if (t == 0)
        w = 1, wd = 2, wdg = 3, t = 4;
    SplitLevels levels;
    // Example: a 100 × 100 map with water 25 of 100 needs 2500 cells, so the water level is the
    // first index whose cumulative count reaches 2500.
    levels.water = findLevel(&histogram[0], 0, cells * w / t);
    levels.desert = findLevel(&histogram[0], levels.water, cells * wd / t);
    levels.grass = findLevel(&histogram[0], levels.desert, cells * wdg / t);
    return levels;
}

void classifyCells(MapStore& map, const float* heights, float scale, const SplitLevels& levels)
{
    uint8_t classOfType[16], lowestType[4], typeCount[4];
    getGroupInfo(*map.getMapMgr(), classOfType, lowestType, typeCount);
    uint32_t* terrain = map.getTerrainWords();
    for (uint32_t cell = 0; cell < CELLS; ++cell) {
        uint32_t n = heightIndex(heights, cell, scale);
        uint32_t word = terrain[cell];
        uint8_t c0 = uint8_t(word), c1 = uint8_t(word >> 8), c2 = uint8_t(word >> 16);
        int terrainClass;
        // Colour hints from the stamps take precedence. Byte 2 largest gives class 1, byte 1
        // largest gives class 2, and byte 0 largest or a tie for the largest gives class 3.
        if (c0 || c1 || c2) {
            if (c2 > c0 && c2 > c1)
                terrainClass = 1;
            else if (c1 > c0 && c1 > c2)
                terrainClass = 2;
            else
                terrainClass = 3;
        } else if (n > levels.desert) {
            // Otherwise the height decides, with strict comparisons. For levels 300, 500 and 800,
            // index 600 gives class 2 and index 300 gives class 0.
            terrainClass = n > levels.grass ? 3 : 2;
        } else {
            terrainClass = n > levels.water ? 1 : 0;
        }
        // The word is rebuilt from the class's lowest type and the index divided by 4 (0..255),
        // which drops the hints and every other bit.
        terrain[cell] = uint32_t(lowestType[terrainClass]) << TypeShift | (n / 4) << HeightShift;
    }
}

void varyInterior(MapStore& map)
{
    const MapMgr& types = *map.getMapMgr();
    uint8_t classOfType[16], lowestType[4], typeCount[4];
    getGroupInfo(types, classOfType, lowestType, typeCount);
    uint8_t upwardCount[16] = {};
    // upwardCount[t] counts the types from t to 15 that share t's class. With types 4, 5 and 6 in
    // one class, it is 3, 2 and 1.
    for (int t = 0; t < 16; ++t) {
        if (classOfType[t] == NO_TERRAIN_CLASS)
            continue;
        for (int u = t; u < 16; ++u)
            upwardCount[t] += classOfType[u] == classOfType[t] ? 1 : 0;
    }
    const int width = int(map.getWidth());
    const int height = int(map.getHeight());
    uint32_t* terrain = map.getTerrainWords();
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            uint32_t& word = terrain[uint32_t(y) * 256 + uint32_t(x)];
            uint32_t t = terrainType(word);
            // A cell changes only when all eight neighbours share its class. Neighbours off the
            // map count as type 0.
            bool uniform = upwardCount[t] > 0;
            for (int dy = -1; dy <= 1 && uniform; ++dy) {
                for (int dx = -1; dx <= 1 && uniform; ++dx) {
                    if (dx == 0 && dy == 0)
                        continue;
                    int nx = x + dx, ny = y + dy;
                    bool inside = nx >= 0 && ny >= 0 && nx < width && ny < height;
                    uint32_t neighbourType = inside ? terrainType(terrain[uint32_t(ny) * 256 + uint32_t(nx)]) : 0;
                    uniform = classOfType[neighbourType] == classOfType[t];
                }
            }
            if (!uniform)
                continue;
            int r = crtRand();
            // Example: type 4 with upwardCount 3 and r = 7 becomes 4 + 7 % 3 = 5.
            uint32_t newType = t + uint32_t(r) % upwardCount[t];
            // The variant mixes r with the word's low four bits and the low four bits of its
            // height.
            uint32_t s = (word & 15) + 16 * (terrainHeight(word) & 15);
            uint32_t variant = (uint32_t(r) + s) % variantCountOf(types, newType);
            word = (word & ~(VariantMask | TypeMask)) | newType << TypeShift | variant;
        }
    }
}

void MapStore::generateMap(int32_t /*unused*/, int32_t water, int32_t desert, int32_t grass, int32_t swamp,
                           const uint8_t stampCounts[100])
{
    TraceScope scope("MapStore::generateMap");
    logPrintf("1000 .mapdraw: Generating map with params:\n\t\t%d water\n\t\t%d desert\n\t\t%d grass\n\t\t%d swamp\n",
              water, desert, grass, swamp);
    MapMgr* types = getMapMgr();
    if (!types || !validateTerrainTypes(*types))
        return;
    if (getWidth() == 0 || getHeight() == 0 || getWidth() > 256 || getHeight() > 256)
        return;

    std::vector<HeightStamp> stamps = loadHeightStamps();
    // The whole 256 × 256 array is cleared, so cells outside the map are also classified, with
    // height 0.
    std::memset(getTerrainWords(), 0, CELLS * sizeof(uint32_t));
    // Counts for stamps that were not loaded are ignored.
    uint8_t counts[MAX_HEIGHT_STAMPS];
    for (size_t i = 0; i < size_t(MAX_HEIGHT_STAMPS); ++i)
        counts[i] = i < stamps.size() ? stampCounts[i] : 0;
    {
        TrackedArray<float> heights(CELLS, "MapStore::generateMap float[256*256]");
        float scale = heightScale(stampHeights(*this, &heights[0], stamps, counts));
        stamps.clear();
        SplitLevels levels = computeSplitLevels(*this, &heights[0], scale, water, desert, grass, swamp);
        logPrintf("1000 .mapdraw: Split tree set to < %d < %d > < %d >>.\n", int(levels.desert), int(levels.water),
                  int(levels.grass));
        classifyCells(*this, &heights[0], scale, levels);
    }
    // Order matters: the walks run after interior variation, and the neighbour passes come last so
    // that they also settle the patches the walks leave.
    varyInterior(*this);
    generateRandom(*this);
    validateMapNeighbors(*this);
    incrementChangeCount();
}

void generateRandom(MapStore& map)
{
    TraceScope scope("generateRandom");
    const MapMgr& types = *map.getMapMgr();
    uint8_t classOfType[16], lowestType[4], typeCount[4];
    getGroupInfo(types, classOfType, lowestType, typeCount);
    const int width = int(map.getWidth());
    const int height = int(map.getHeight());
    uint32_t* terrain = map.getTerrainWords();
    // Walks pick class 0 one time in five and classes 1 and 2 two times each; class 3 is never
    // picked.
    static constexpr int WALK_CLASS[5] = {0, 1, 1, 2, 2};

    uint32_t walks = (uint32_t(width) * uint32_t(height)) >> 6;
    for (uint32_t walk = 0; walk < walks; ++walk) {
        int x = crtRand() % width;
        int y = crtRand() % height;
        int length = crtRand() % 40;
        int walkClass = WALK_CLASS[crtRand() % 5];
        // Each walk shifts heights by one offset in -63..63, plus 0 or 4 from crtRand() & 4 at
        // each step, clamped to 0..255.
        int offset = crtRand() % 127 - 63;
        for (int step = 0; step < length; ++step) {
            uint32_t& word = terrain[uint32_t(y) * 256 + uint32_t(x)];
            uint32_t t = lowestType[walkClass] + uint32_t(crtRand()) % typeCount[walkClass];
            uint32_t variant = uint32_t(crtRand()) % variantCountOf(types, t);
            int newHeight = int(terrainHeight(word)) + offset + (crtRand() & 4);
            newHeight = newHeight < 0 ? 0 : newHeight > 255 ? 255 : newHeight;
            word = (word & KeptBits) | uint32_t(newHeight) << HeightShift | t << TypeShift | variant;
            // Moves one cell in a random direction. At the map edge the clamp keeps the walk in
            // place for that step.
            switch (crtRand() % 4) {
            case 0: y = y > 0 ? y - 1 : 0; break;
            case 1: x = x > 0 ? x - 1 : 0; break;
            case 2: y = y < height - 1 ? y + 1 : height - 1; break;
            default: x = x < width - 1 ? x + 1 : width - 1; break;
            }
        }
    }
}

bool adjustNeighborhood(MapStore& map, uint32_t cellA, uint32_t cellB, uint32_t a, uint32_t b, const uint8_t classOfType[16])
{
    TraceScope scope("adjustNeighborhood");
    auto highestBelow = [&](uint32_t type, uint8_t wantedClass) -> int {
        for (int t = int(type) - 1; t >= 0; --t)
            if (classOfType[t] == wantedClass)
                return t;
        return -1;
    };
    if (classOfType[a] == classOfType[b])
        return false;
    uint32_t newA = a;
    // Traced with types 0-3 in classes 0-3: a = 3 and b = 0 find type 0 below a, so newA = 1 and
    // cell A becomes type 1. On the next pass, 1 beside 0 gives newA = 1 again and nothing
    // changes, so neighbouring classes may touch.
    if (classOfType[a] > classOfType[b]) {
        int found = highestBelow(a, classOfType[b]);
        if (found < 0)
            return false;
        newA = uint32_t(found) + 1;
    }
    uint32_t newB = b;
    // With a = 0 and b = 3 the lower side is A: newB = 0 + 1 = 1, so cell B is retyped instead.
    if (classOfType[newA] < classOfType[b]) {
        int found = highestBelow(b, classOfType[newA]);
        if (found < 0)
            return false;
        newB = uint32_t(found) + 1;
    }
    const MapMgr& types = *map.getMapMgr();
    uint32_t* terrain = map.getTerrainWords();
    auto retype = [&](uint32_t cell, uint32_t type) {
        uint32_t word = terrain[cell];
        uint32_t variant = (word & VariantMask) % variantCountOf(types, type);
        terrain[cell] = (word & ~(VariantMask | TypeMask)) | type << TypeShift | variant;
    };
    // Only one cell changes per call, B before A. The variant is reduced to the new type's variant
    // count, and the other bits are kept.
    if (newB != b) {
        retype(cellB, newB);
        return true;
    }
    if (newA != a) {
        retype(cellA, newA);
        return true;
    }
    return false;
}

void validateMapNeighbors(MapStore& map)
{
    TraceScope scope("validateMapNeighbors");
    uint8_t classOfType[16], lowestType[4], typeCount[4];
    getGroupInfo(*map.getMapMgr(), classOfType, lowestType, typeCount);
    const uint32_t width = map.getWidth();
    const uint32_t height = map.getHeight();
    const uint32_t* terrain = map.getTerrainWords();
    // At most 100 passes, stopping after the first pass that changes nothing.
    for (int pass = 0; pass < 100; ++pass) {
        bool changed = false;
        for (uint32_t y = 0; y + 1 < height; ++y) {
            for (uint32_t x = 0; x + 1 < width; ++x) {
                uint32_t cellA = y * 256 + x;
                // The neighbours are right, below, below-right and below-left, the last only when
                // x > 0. The last row and column are never cell A, only neighbours.
                uint32_t neighbours[4] = {cellA + 1, cellA + 256, cellA + 257, cellA + 255};
                uint32_t types[4];
                int count = x > 0 ? 4 : 3;
                // The types are read before this cell's adjustments, so a change made here shows
                // up only in the next pass.
                for (int i = 0; i < count; ++i)
                    types[i] = terrainType(terrain[neighbours[i]]);
                uint32_t a = terrainType(terrain[cellA]);
                for (int i = 0; i < count; ++i)
                    changed |= adjustNeighborhood(map, cellA, neighbours[i], a, types[i], classOfType);
            }
        }
        if (!changed)
            break;
    }
}
