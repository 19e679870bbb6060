/*
 * Tests the random map generator step by step and as a whole. validateTerrainTypes and
 * getGroupInfo check and summarise the type table built by fillTerrainTypes. stampHeights adds
 * stamp weights at positions drawn from crtRand. heightScale and computeSplitLevels turn the
 * weights of water, desert, grass and swamp into levels. classifyCells writes a type per cell from
 * height or stamp colour, and validateMapNeighbors changes cells that break the neighbour rule.
 * MapStore::generateMap is run whole on stamp files written by GeneratorFixture, with crtSrand
 * reseeded to show that the seed fixes the result.
 */
#include "MapGeneratorTestSupport.h"

#include "functional/random/CRandom.h"
#include "game/mapgen/TerrainTypeTable.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

std::vector<uint32_t> terrainOf(MapStore& map)
{
    // Copies all 65536 stored words, including cells beyond the map.
    return std::vector<uint32_t>(map.getTerrainWords(), map.getTerrainWords() + 65536);
}

// Deals the placements round-robin: 50 over 3 stamps gives 17, 17 and 16.
void spread(std::array<uint8_t, 100>& counts, int stamps, int placements)
{
    for (int i = 0; i < placements; ++i)
        counts[size_t(i % stamps)]++;
}

} // namespace

TEST(TerrainTypeTable, broken_tables_are_refused)
{
    struct Case {
        const char* what;
        void (*damage)(MapMgr&);
        bool valid;
    };
    // Each damage breaks one rule of the sample table. Swapping types 1 and 2 puts desert before
    // water, and slot 9 is filled while slots 6 to 8 stay empty.
    const Case cases[] = {
        {"sample table", [](MapMgr&) {}, true},
        {"a type after an empty slot", [](MapMgr& m) { m.terrainTypes[9] = m.terrainTypes[5]; }, false},
        {"a type without variants", [](MapMgr& m) { m.terrainTypes[3].classCount[0] = 0; }, false},
        {"classes out of order", [](MapMgr& m) { std::swap(m.terrainTypes[1], m.terrainTypes[2]); }, false},
        {"no swamp type", [](MapMgr& m) { m.terrainTypes[5] = MapMgr::TerrainType{}; }, false},
        {"empty table", [](MapMgr& m) { for (auto& t : m.terrainTypes) t = MapMgr::TerrainType{}; }, false},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh manager, so damage does not carry from one case to the next.
        MapMgr mapMgr(nullptr);
        fillTerrainTypes(mapMgr);
        c.damage(mapMgr);
        EXPECT_EQ(validateTerrainTypes(mapMgr), c.valid) << c.what;
    }

    MapMgr mapMgr(nullptr);
    fillTerrainTypes(mapMgr);
    uint8_t classOfType[16], lowest[4], count[4];
    // The output is the class of each type, with 255 for an empty slot, and the first type and
    // type count of each class. Grass, for example, starts at type 3 and has 2 types.
    getGroupInfo(mapMgr, classOfType, lowest, count);
    EXPECT_EQ(classOfType[1], 0);
    EXPECT_EQ(classOfType[6], 255);
    EXPECT_EQ(lowest[2], 3);
    EXPECT_EQ(count[2], 2);
}

TEST(RandomMapGenerator, an_invalid_table_or_no_table_leaves_the_map_unchanged)
{
    GeneratorFixture f(64, 64);
    f.writeStamp(1, 200);
    std::vector<uint32_t> before(65536);
    for (uint32_t i = 0; i < 65536; ++i)
        f.map->getTerrainWords()[i] = before[i] = i * 2654435761u;
    int32_t changes = f.map->getChangeCount();
    std::array<uint8_t, 100> counts{};
    counts[0] = 3;

    // Type 2 without variants makes the table invalid.
    f.mapMgr.terrainTypes[2].classCount[0] = 0;
    f.map->generateMap(0, 1, 1, 1, 1, counts.data());
    EXPECT_EQ(terrainOf(*f.map), before);

    f.map->setMapMgr(nullptr);
    f.map->generateMap(0, 1, 1, 1, 1, counts.data());
    EXPECT_EQ(terrainOf(*f.map), before);
    // Neither refused run may touch the change counter.
    EXPECT_EQ(f.map->getChangeCount(), changes);
}

TEST(RandomMapGenerator, stamps_land_where_the_random_sequence_puts_them_and_are_clipped)
{
    GeneratorFixture f(200, 150);
    std::vector<HeightStamp> stamps(1, HeightStamp(HEIGHT_STAMP_BYTES, 0));
    // One marked pixel at stamp row 10, column 100, with colour.
    uint8_t* p = &stamps[0][(10 * HEIGHT_STAMP_SIZE + 100) * 4];
    p[0] = 1, p[1] = 2, p[2] = 3, p[3] = 9;
    // Stamp 0 is placed twice.
    uint8_t counts[MAX_HEIGHT_STAMPS] = {2};
    std::vector<float> heights(65536, 0.0f);

    crtSrand(4242);
    // x then y per placement, modulo the map size; reseeding lets stampHeights take the same four
    // draws.
    int cx1 = crtRand() % 200, cy1 = crtRand() % 150, cx2 = crtRand() % 200, cy2 = crtRand() % 150;
    crtSrand(4242);
    std::memset(f.map->getTerrainWords(), 0, 65536 * 4);
    float maximum = stampHeights(*f.map, heights.data(), stamps, counts);

    std::vector<float> expected(65536, 0.0f);
    for (auto [cx, cy] : {std::pair{cx1, cy1}, std::pair{cx2, cy2}}) {
        // A stamp is centred on its placement. With cx = 50 and cy = 100, the pixel lands at (86,
        // 46); pixels off the map are dropped.
        int x = cx + 100 - 64, y = cy + 10 - 64;
        if (x >= 0 && y >= 0 && x < 200 && y < 150)
            expected[size_t(y * 256 + x)] += 9.0f;
    }
    EXPECT_EQ(heights, expected);
    // The return value is the highest summed height.
    EXPECT_FLOAT_EQ(maximum, *std::max_element(expected.begin(), expected.end()));

    // On a 1 x 1 map every placement has cx = cy = 0: only stamp pixel (64, 64) lands.
    GeneratorFixture tiny(1, 1);
    std::vector<HeightStamp> full(1, HeightStamp(HEIGHT_STAMP_BYTES, 0));
    for (uint32_t i = 0; i < HEIGHT_STAMP_BYTES; i += 4)
        full[0][i + 3] = 1;
    // Every pixel weighs 1 and the centre weighs 50. On a 1 x 1 map, rand % 1 is 0, so only the
    // centre pixel lands on cell 0.
    full[0][(64 * HEIGHT_STAMP_SIZE + 64) * 4 + 3] = 50;
    std::fill(heights.begin(), heights.end(), 0.0f);
    uint8_t once[MAX_HEIGHT_STAMPS] = {1};
    EXPECT_FLOAT_EQ(stampHeights(*tiny.map, heights.data(), full, once), 50.0f);
    EXPECT_FLOAT_EQ(heights[0], 50.0f);
    EXPECT_FLOAT_EQ(heights[1], 0.0f);
    EXPECT_FLOAT_EQ(heights[256], 0.0f);
}

TEST(RandomMapGenerator, split_levels_divide_the_cells_in_the_ratio_of_the_weights)
{
    struct Case {
        uint32_t width, height;
        int32_t water, desert, grass, swamp;
    };
    const Case cases[] = {{256, 256, 1, 1, 1, 1}, {256, 256, 5, 2, 2, 1}, {100, 60, 14, 2, 10, 20}, {32, 200, 0, 1, 0, 3}};
    for (const Case& c : cases) {
        GeneratorFixture f(c.width, c.height);
        // A height field without ties: every cell's height index is distinct enough.
        std::vector<float> heights(65536, 0.0f);
        // Values in hundredths up to 999.99 make ties rare.
        std::mt19937 random(7);
        for (uint32_t y = 0; y < c.height; ++y)
            for (uint32_t x = 0; x < c.width; ++x)
                heights[y * 256 + x] = float(random() % 100000) / 100.0f;
        float scale = heightScale(*std::max_element(heights.begin(), heights.end()));
        SplitLevels levels = computeSplitLevels(*f.map, heights.data(), scale, c.water, c.desert, c.grass, c.swamp);
        EXPECT_LE(levels.water, levels.desert);
        EXPECT_LE(levels.desert, levels.grass);
        std::memset(f.map->getTerrainWords(), 0, 65536 * 4);
        classifyCells(*f.map, heights.data(), scale, levels);

        // Each class's share must be within 0.02 of its weight share. Weights 5, 2, 2, 1 give 50
        // %, 20 %, 20 % and 10 %.
        double cells = double(c.width) * c.height, total = c.water + c.desert + c.grass + c.swamp;
        uint32_t count[4] = {};
        for (uint32_t y = 0; y < c.height; ++y)
            for (uint32_t x = 0; x < c.width; ++x)
                count[classOf(f.mapMgr, f.map->getTerrainWords()[y * 256 + x])]++;
        const int32_t weights[4] = {c.water, c.desert, c.grass, c.swamp};
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(count[k] / cells, weights[k] / total, 0.02) << "class " << k << " of " << c.width << "x" << c.height;
    }
}

TEST(RandomMapGenerator, weights_of_zero_and_flat_maps_follow_the_fixed_rules)
{
    GeneratorFixture f(40, 30);
    std::vector<float> heights(65536, 0.0f);
    for (uint32_t y = 0; y < 30; ++y)
        for (uint32_t x = 0; x < 40; ++x)
            heights[y * 256 + x] = float((x * 31 + y * 17) % 97);
    float scale = heightScale(96.0f);
    // All weights zero give the same levels as all weights one.
    SplitLevels zero = computeSplitLevels(*f.map, heights.data(), scale, 0, 0, 0, 0);
    SplitLevels ones = computeSplitLevels(*f.map, heights.data(), scale, 1, 1, 1, 1);
    EXPECT_EQ(zero.water, ones.water);
    EXPECT_EQ(zero.desert, ones.desert);
    EXPECT_EQ(zero.grass, ones.grass);

    // No stamp reached the map: every cell, outside the map too, is water of type 0 at height 0.
    std::vector<float> flat(65536, 0.0f);
    SplitLevels levels = computeSplitLevels(*f.map, flat.data(), heightScale(0.0f), 1, 1, 1, 1);
    EXPECT_EQ(levels.water, 0u);
    EXPECT_EQ(levels.grass, 0u);
    // Every stored word must be 0 afterwards, even outside the 40 x 30 map.
    classifyCells(*f.map, flat.data(), heightScale(0.0f), levels);
    for (uint32_t cell = 0; cell < 65536; ++cell)
        ASSERT_EQ(f.map->getTerrainWords()[cell], 0u) << cell;

    // Only swamp asked: uncoloured cells of height index 0 are water, the rest swamp.
    levels = computeSplitLevels(*f.map, heights.data(), scale, 0, 0, 0, 1);
    classifyCells(*f.map, heights.data(), scale, levels);
    for (uint32_t y = 0; y < 30; ++y) {
        for (uint32_t x = 0; x < 40; ++x) {
            uint32_t cell = y * 256 + x;
            EXPECT_EQ(classOf(f.mapMgr, f.map->getTerrainWords()[cell]), heights[cell] == 0.0f ? 0u : 3u);
        }
    }
}

TEST(RandomMapGenerator, colour_chooses_the_class_over_height)
{
    struct Case {
        uint8_t blue, green, red;
        uint32_t expectedClass;
    };
    // Red alone gives class 1 and green 9 over red 3 gives 2. Blue 9, green equal to red, or all
    // three equal give 3.
    const Case cases[] = {{0, 0, 9, 1}, {0, 9, 3, 2}, {9, 1, 1, 3}, {0, 5, 5, 3}, {4, 4, 4, 3}};
    for (const Case& c : cases) {
        GeneratorFixture f(8, 8);
        std::vector<float> heights(65536, 0.0f);
        heights[3 * 256 + 3] = 1000.0f;
        // The colour is packed into the low 24 bits with blue lowest, where classifyCells reads
        // it.
        f.map->getTerrainWords()[3 * 256 + 3] = uint32_t(c.blue) | uint32_t(c.green) << 8 | uint32_t(c.red) << 16;
        float scale = heightScale(1000.0f);
        // The levels ask only for water, yet the colour decides the class.
        classifyCells(*f.map, heights.data(), scale, computeSplitLevels(*f.map, heights.data(), scale, 1, 0, 0, 0));
        uint32_t word = f.map->getTerrainWords()[3 * 256 + 3];
        EXPECT_EQ(classOf(f.mapMgr, word), c.expectedClass);
        EXPECT_EQ((word >> 12) & 0xFF, 255u) << "the highest cell gets height 255";
    }
}

TEST(RandomMapGenerator, a_whole_map_is_reproducible_and_meets_the_neighbour_rule)
{
    for (uint32_t size : {64u, 256u}) {
        GeneratorFixture f(size, size / 2);
        f.writeStamp(1, 200);
        f.writeStamp(2, 90, 0, 0, 120);
        f.writeStamp(3, 150, 0, 100, 0);
        std::array<uint8_t, 100> counts{};
        spread(counts, 3, 50);
        // Index 7 has no stamp file behind it.
        counts[7] = 9; // a stamp that does not exist is ignored

        crtSrand(1);
        f.map->generateMap(0, 30, 20, 30, 20, counts.data());
        std::vector<uint32_t> first = terrainOf(*f.map);
        // The same seed must give the same words.
        crtSrand(1);
        f.map->generateMap(0, 30, 20, 30, 20, counts.data());
        EXPECT_EQ(terrainOf(*f.map), first);

        uint8_t classOfType[16], lowest[4], count[4];
        getGroupInfo(f.mapMgr, classOfType, lowest, count);
        uint32_t width = f.map->getWidth(), height = f.map->getHeight();
        uint32_t perClass[4] = {};
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                uint32_t word = first[y * 256 + x];
                uint32_t type = (word >> 8) & 15;
                // Each type must belong to a class, each variant must be below its type's count,
                // and the top twelve bits must be 0.
                ASSERT_NE(classOfType[type], 255) << x << "," << y;
                ASSERT_LT(word & 0xFF, f.mapMgr.terrainTypes[type].variantCount());
                ASSERT_EQ(word >> 20, 0u);
                perClass[classOfType[type]]++;
            }
        }
        // Every pair the neighbour pass visits (the last row and column only as
        // partners): one class, or adjacent classes with the higher cell on the
        // first type of its class.
        for (uint32_t y = 0; y + 1 < height; ++y) {
            for (uint32_t x = 0; x + 1 < width; ++x) {
                uint32_t type = (first[y * 256 + x] >> 8) & 15;
                // The partners of a cell are right, below, below-right and, past the first column,
                // below-left.
                std::vector<std::pair<uint32_t, uint32_t>> partners = {{x + 1, y}, {x, y + 1}, {x + 1, y + 1}};
                if (x > 0)
                    partners.push_back({x - 1, y + 1});
                for (auto [nx, ny] : partners) {
                    uint32_t other = (first[ny * 256 + nx] >> 8) & 15;
                    int a = classOfType[type], b = classOfType[other];
                    if (a == b)
                        continue;
                    EXPECT_EQ(std::abs(a - b), 1) << x << "," << y;
                    uint32_t higher = a > b ? type : other;
                    // The cell of the higher class must sit on the first type of that class.
                    EXPECT_EQ(higher, lowest[std::max(a, b)]) << x << "," << y;
                }
            }
        }
        // Every class shows up on a stamped map of this size.
        for (int k = 0; k < 4; ++k)
            EXPECT_GT(perClass[k], 0u) << "class " << k << " size " << size;
    }
}

TEST(RandomMapGenerator, neighbour_pass_leaves_a_valid_map_alone)
{
    GeneratorFixture f(16, 16);
    // Water left, desert's first type in a column, grass right.
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x)
            f.map->getTerrainWords()[y * 256 + x] = (x < 5 ? 0u : x == 5 ? 2u : 3u) << 8 | 1;
    std::vector<uint32_t> before = terrainOf(*f.map);
    validateMapNeighbors(*f.map);
    EXPECT_EQ(terrainOf(*f.map), before);

    // A grass cell next to water: the grass cell becomes desert's first type.
    f.map->getTerrainWords()[3 * 256 + 1] = 4u << 8 | 4;
    validateMapNeighbors(*f.map);
    uint32_t changed = f.map->getTerrainWords()[3 * 256 + 1];
    EXPECT_EQ((changed >> 8) & 15, 2u);
    EXPECT_LT(changed & 0xFF, 4u);
}
