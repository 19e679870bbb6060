#include "game/mapview/WaterEffect.h"

#include "WaterTexturePattern.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// The four standing sources of initWaterEffect lie at least twenty cells from
// the cells these tests look at, and one step moves a wave two cells.

namespace {

uint16_t texturePixel(size_t index)
{
    uint16_t pixel;
    std::memcpy(&pixel, waterTexture + 2 * index, 2);
    return pixel;
}

} // namespace

TEST(WaterEffect, tables_hold_the_truncated_sine_and_refraction)
{
    initWaterEffect();
    EXPECT_EQ(waterSine[0], 0);
    EXPECT_EQ(waterSine[64], 254);
    EXPECT_EQ(waterRefraction[0], -73);
    EXPECT_EQ(waterRefraction[511], 73);
    for (int i = 251; i <= 259; ++i)
        EXPECT_EQ(waterRefraction[i], 0) << i;
    EXPECT_LT(waterRefraction[250], 0);
    EXPECT_GT(waterRefraction[260], 0);
}

TEST(WaterEffect, a_point_source_spreads_across_the_grid_edges_in_one_step)
{
    initWaterEffect();
    addWaterSource(2, 100, 0, 0, 0, 0, 0);
    stepWaterEffect();
    struct Case {
        int x, y, height;
    };
    const Case cases[] = {{1, 0, 25}, {0, 1, 25}, {127, 0, 25}, {0, 127, 25}, {1, 1, 12}, {2, 0, 6}, {0, 0, 0}, {3, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(waterHeight(c.x, c.y), c.height) << c.x << "," << c.y;
    EXPECT_EQ(previousWaterHeight(0, 0), 100);
}

TEST(WaterEffect, disturbances_wrap_onto_the_grid)
{
    initWaterEffect();
    disturbWater(-1, 130, 37);
    EXPECT_EQ(waterHeight(127, 2), 37);
    disturbWater(128 + 5, -128 + 6, 4);
    EXPECT_EQ(waterHeight(5, 6), 4);
}

TEST(WaterEffect, a_swinging_source_reads_the_sine_at_its_advancing_phase)
{
    initWaterEffect();
    // Kind 3 at an isolated cell, amplitude 256: the amount is the sine itself.
    addWaterSource(3, 256, 7, 64, 0, 64, 64);
    stepWaterEffect();
    EXPECT_EQ(previousWaterHeight(64, 64), waterSine[64]);
    // One step leaves a lone raised cell at 0, so the next disturbance stands alone.
    stepWaterEffect();
    EXPECT_EQ(previousWaterHeight(64, 64), waterSine[71]);
}

TEST(WaterEffect, the_thirty_first_source_is_refused)
{
    initWaterEffect();
    int32_t count = 0;
    while (count < WATER_MAX_SOURCES)
        count = addWaterSource(4, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(addWaterSource(2, 100, 0, 0, 0, 0, 0), WATER_MAX_SOURCES);
}

TEST(WaterEffect, flat_water_renders_the_sea_picture_under_alpha_12)
{
    initWaterEffect();
    fillWaterTexturePattern();
    std::vector<uint16_t> out(128 * 128);
    renderWaterTexture(out.data());
    for (size_t r = 0; r < 128; ++r)
        for (size_t c = 0; c < 128; ++c)
            ASSERT_EQ(out[128 * r + c], (texturePixel(32768 + 256 * r + c) & 0x0FFF) | 0xC000) << r << "," << c;
}

TEST(WaterEffect, a_wave_shifts_the_picture_by_the_refraction_of_the_slope)
{
    initWaterEffect();
    fillWaterTexturePattern();
    addWaterSource(2, 100, 0, 0, 0, 0, 0);
    stepWaterEffect();
    std::vector<uint16_t> out(128 * 128);
    renderWaterTexture(out.data());
    // Row 0 over the raised cell: slope +100; row 127 reads row 0 through the wrap: slope -100.
    EXPECT_EQ(out[0], (texturePixel(32768 + 0 + waterRefraction[50 + 255]) & 0x0FFF) | 0xC000);
    EXPECT_EQ(out[128 * 127], (texturePixel(32768 + 256 * 127 + waterRefraction[-50 + 255]) & 0x0FFF) | 0xC000);
    EXPECT_NE(waterRefraction[305], 0);
}
