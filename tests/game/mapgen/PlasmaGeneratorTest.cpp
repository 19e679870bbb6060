/*
 * Tests generatePlasma, which writes a seeded height field into a buffer with 256-cell rows, and
 * generateMap, which writes terrain words through a terrain type table.
 */
#include "game/mapgen/PlasmaGenerator.h"

#include "game/gfx/MapMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

TEST(PlasmaGenerator, a_seed_gives_the_same_field_and_values_stay_in_range)
{
    // 0xDEAD marks cells the generator never wrote.
    std::vector<uint32_t> a(65536, 0xDEAD), b(65536, 0xDEAD), c(65536, 0xDEAD);
    generatePlasma(a.data(), 256, 256, 17, 1.0f, 40.0f);
    generatePlasma(b.data(), 256, 256, 17, 1.0f, 40.0f);
    generatePlasma(c.data(), 256, 256, 18, 1.0f, 40.0f);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // The range is taken before smoothing, which only lowers the peaks a little.
    EXPECT_LE(*std::max_element(a.begin(), a.end()), 255u);
    EXPECT_GT(*std::max_element(a.begin(), a.end()), 200u);
    // Cell (0, 0) must be exactly 0.
    EXPECT_EQ(a[0], 0u) << "cell (0, 0) stays 0";
}

TEST(PlasmaGenerator, only_the_requested_cells_are_written)
{
    std::vector<uint32_t> out(65536, 0xDEAD);
    // Only the 100 x 70 corner of each 256-wide row may change.
    generatePlasma(out.data(), 100, 70, 5, 0.5f, 30.0f);
    for (uint32_t y = 0; y < 256; ++y) {
        for (uint32_t x = 0; x < 256; ++x) {
            if (x >= 100 || y >= 70) {
                ASSERT_EQ(out[y * 256 + x], 0xDEADu) << x << "," << y;
            }
        }
    }
}

TEST(PlasmaGenerator, a_flat_field_gives_zeros_instead_of_dividing_by_zero)
{
    // On a 64 x 64 map the only grid point is an edge, so with no amplitude nothing rises.
    std::vector<uint32_t> out(65536, 0xDEAD);
    generatePlasma(out.data(), 64, 64, 99, 1.0f, 0.0f);
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x)
            ASSERT_EQ(out[y * 256 + x], 0u);
}

TEST(PlasmaGenerator, terrain_classes_follow_the_split_tree)
{
    MapMgr mapMgr(nullptr);
    // Types 1 and 2 share class 1.
    const uint32_t classes[] = {0, 1, 1, 2, 3};
    for (int t = 0; t < 5; ++t) {
        mapMgr.terrainTypes[t].tileCount = 1;
        mapMgr.terrainTypes[t].classValue = classes[t];
    }
    std::vector<uint32_t> heights(65536), words(65536);
    generatePlasma(heights.data(), 128, 128, 3, 1.0f, 50.0f);
    // All weights 0 split at 63, 127 and 191.
    generateMap(words.data(), 128, 128, PlasmaMapParams{100, 5000, 3, 0, 0, 0, 0}, &mapMgr);
    for (uint32_t y = 0; y < 128; ++y) {
        for (uint32_t x = 0; x < 128; ++x) {
            uint32_t word = words[y * 256 + x];
            int v = int(word & 0xFF);
            uint32_t type = (word >> 8) & 0xFF;
            // Shifting the signed value keeps a negative offset negative.
            int offset = int32_t(word) >> 16;
            if (v < 63) {
                EXPECT_EQ(type, 0u);
                EXPECT_EQ(offset, 0);
            } else {
                EXPECT_EQ(type, v < 127 ? 1u : v < 191 ? 3u : 4u) << v;
                EXPECT_EQ(offset, (v >> 4) - (63 >> 4));
            }
        }
    }

    // Without a table only the log line is written.
    std::vector<uint32_t> untouched(65536, 7);
    // With no table, the buffer keeps its 7s.
    generateMap(untouched.data(), 128, 128, PlasmaMapParams{100, 100, 3, 1, 1, 1, 1}, nullptr);
    EXPECT_EQ(untouched, std::vector<uint32_t>(65536, 7));
}
