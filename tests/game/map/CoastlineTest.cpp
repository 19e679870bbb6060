/*
 * Compares MapStore::fixCoastline with referenceCoastline on random maps. The reference rewrites
 * the cell vector in place in reading order, so each cell sees the cells before it already
 * changed. Off-map positions count as not land.
 */
#include "game/map/TerrainConditions.h"
#include "MapTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

namespace {

// The coast rule cell by cell in reading order, each cell asking the terrain
// as it stands at that moment: the plain form the map store must agree with.
void referenceCoastline(std::vector<uint32_t>& t, int w, int h)
{
    // A cell is land only if it is on the map and the condition entry of its current type has the
    // Land bit.
    auto land = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h
            && (terrainTypeConditions[terrainType(t[size_t(y) * w + x])] & TerrainCondition::Land);
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t& word = t[size_t(y) * w + x];
            // A non-land cell with land on two adjoining sides but not on the diagonal between
            // them becomes type 2, keeping only the bits in 0xFFF00000. For example, land to the
            // north and east with water to the north-east fills the cell.
            if (!land(x, y)) {
                const bool n = land(x, y - 1), s = land(x, y + 1), e = land(x + 1, y), west = land(x - 1, y);
                if ((n && e && !land(x + 1, y - 1)) || (n && west && !land(x - 1, y - 1))
                    || (west && s && !land(x - 1, y + 1)) || (s && e && !land(x + 1, y + 1)))
                    word = (word & 0xFFF00000) | (2u << TerrainBits::TypeShift);
            }
            // Tests the word after any corner fill. A water cell touching land orthogonally has
            // its top four bits replaced by Shore.
            if ((terrainTypeConditions[terrainType(word)] & TerrainCondition::Water)
                && (land(x, y + 1) || land(x, y - 1) || land(x + 1, y) || land(x - 1, y)))
                word = (word & 0x0FFFFFFF) | TerrainBits::Shore;
        }
}

// Restores the global condition table on leaving scope, including when an ASSERT returns from the
// test early.
struct SavedConditions {
    std::array<uint32_t, 16> kept;
    SavedConditions() { std::copy(std::begin(terrainTypeConditions), std::end(terrainTypeConditions), kept.begin()); }
    ~SavedConditions() { std::copy(kept.begin(), kept.end(), std::begin(terrainTypeConditions)); }
};

// Random maps of several sizes and land shares, with the corner type 2 once
// land and once neither land nor water.
TEST(Coastline, filled_corners_and_shores_agree_with_the_cell_by_cell_rule)
{
    SavedConditions saved;
    // The fixed seed makes every round, and so any failure, reproducible.
    std::mt19937 random(58);
    for (int round = 0; round < 40; ++round) {
        // Each type is water about one time in three, and otherwise land or neither, each about
        // half of the rest.
        for (uint32_t& c : terrainTypeConditions)
            c = random() % 3 == 0 ? TerrainCondition::Water : random() % 2 ? TerrainCondition::Land : 0;
        // Type 2 is land in odd rounds and neither land nor water in even rounds.
        terrainTypeConditions[2] = round % 2 ? TerrainCondition::Land : 0;
        const int w = 1 + int(random() % 64), h = 1 + int(random() % 64);
        auto map = makeMap();
        map->setSize(uint32_t(w), uint32_t(h));
        std::vector<uint32_t> expected(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Full random words vary the type and all other bits at once.
                const uint32_t word = uint32_t(random());
                map->setTerrainAt({ x, y }, word);
                expected[size_t(y) * w + x] = word;
            }
        referenceCoastline(expected, w, h);
        map->fixCoastline();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(map->getTerrainAt({ x, y }), expected[size_t(y) * w + x])
                    << "round " << round << " cell " << x << "," << y;
    }
}

} // namespace
