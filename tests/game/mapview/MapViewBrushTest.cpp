/*
 * Tests for the altitude and terrain brush tools of the map view, run on the small map of
 * `MapViewRig`. `BrushRig` adds helpers to read and write terrain heights and to push a brush
 * state onto the rig's view. The tests then drive each state in one of two ways: directly through
 * its public calls and fields, or through the rig's root with posted move, press, drag and release
 * events. The drag tests depend on the static `lastDragCell` of both states, which every rig
 * resets on construction.
 */
#include "game/editor/tools/altitude/IGSetAltitudeMapViewState.h"
#include "game/editor/tools/terrain/IGSetTerrainMapViewState.h"

#include "MapViewRig.h"
#include "game/session/GameSession.h"

#include <gtest/gtest.h>

using namespace mapview;

namespace {

struct BrushRig : MapViewRig {
    BrushRig()
    {
        // `lastDragCell` is static, so it outlives each rig; resetting it to (-1, -1) means every
        // test starts with no remembered drag cell.
        IGSetAltitudeMapViewState::lastDragCell = {-1, -1};
        IGSetTerrainMapViewState::lastDragCell = {-1, -1};
    }
    MapStore& map() { return session->mapStore; }
    uint32_t heightAt(int x, int y) { return terrainHeight(map().getTerrainAt({x, y})); }
    void setHeight(int x, int y, uint32_t h)
    {
        // Only the height field is cleared, so type, isle and road bits of the word survive the
        // write.
        const uint32_t word = map().getTerrainAt({x, y}) & ~TerrainBits::HeightMask;
        map().setTerrainAt({x, y}, word | h << TerrainBits::HeightShift);
    }
    void plain(uint32_t h)
    {
        // The loop bounds match the rig's 16 x 16 map, which the terrain test also relies on.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                setHeight(x, y, h);
    }
    IGSetAltitudeMapViewState* altitude(int32_t radius, uint8_t height, bool relative, uint8_t maxDiff)
    {
        // The state is pushed onto the view and also returned, so tests can both post events to it
        // and call its methods directly.
        auto* state = new IGSetAltitudeMapViewState(view, radius, height, relative, maxDiff);
        view->pushMapViewState(state);
        return state;
    }
    IGSetTerrainMapViewState* terrain(uint32_t size)
    {
        auto* state = new IGSetTerrainMapViewState(view, 1, 0, size);
        view->pushMapViewState(state);
        return state;
    }
};

} // namespace

TEST(AltitudeBrush, weights_fall_off_with_the_square_of_the_distance)
{
    BrushRig rig;
    IGSetAltitudeMapViewState* s = rig.altitude(1, 0, false, 255);
    // The expected weights match 255 · (1 − d² / (r + 1)²), truncated. For radius 1: an edge cell
    // at d² = 1 gives 255 · 3/4 = 191, and a corner at d² = 2 gives 255 · 2/4 = 127.
    EXPECT_EQ(s->brushWeights, (std::vector<uint8_t>{127, 191, 127, 191, 255, 191, 127, 191, 127}));
    s->reset(0, 0, false, 255);
    EXPECT_EQ(s->brushWeights, std::vector<uint8_t>{255});
    s->reset(2, 0, false, 255);
    // With radius 2 the grid is 5 wide, so indexes 10 to 14 are the middle row: 255 · 5/9 = 141 at
    // d² = 4 and 255 · 8/9 = 226 at d² = 1.
    EXPECT_EQ(std::vector<uint8_t>(s->brushWeights.begin() + 10, s->brushWeights.begin() + 15),
              (std::vector<uint8_t>{141, 226, 255, 226, 141}));
    // Corner of radius 2: d² = 8 gives 255 · 1/9 = 28.
    EXPECT_EQ(s->brushWeights[0], 28);
    s->reset(3, 0, false, 255);
    EXPECT_EQ(s->brushWidth, 7u);
    // With radius 3, d² = 18 at the corners of the 7 x 7 grid exceeds (r + 1)² = 16, so those
    // weights are 0 rather than negative.
    for (size_t corner : {0, 6, 42, 48})
        EXPECT_EQ(s->brushWeights[corner], 0) << corner;
}

TEST(AltitudeBrush, absolute_and_relative_steps_and_the_neighbour_band)
{
    BrushRig rig;
    rig.plain(0);
    IGSetAltitudeMapViewState* s = rig.altitude(0, 100, false, 255);
    s->setAltitudeAbsolute({8, 8});
    EXPECT_EQ(rig.heightAt(8, 8), 99u);
    // A right press in relative mode lowers, stopping at 0.
    rig.setHeight(8, 8, 10);
    s->reset(0, 20, true, 255);
    EXPECT_TRUE(s->onPress(rig.screenOfCell(8, 8), platform::keys::MouseRight));
    EXPECT_EQ(rig.heightAt(8, 8), 0u);
    // maxDiff 2 on a plain at 50: the edge neighbours give 48..52.
    rig.plain(50);
    s->reset(0, 0, false, 2);
    // With every neighbour at 50 and `maxDiff` 2, the centre is clamped to 48..52. A wish inside
    // that band (51) is taken as is.
    for (const auto& [wanted, expected] : {std::pair{200u, 52u}, {0u, 48u}, {51u, 51u}}) {
        s->setAltitudeInRange({8, 8}, wanted);
        EXPECT_EQ(rig.heightAt(8, 8), expected) << wanted;
    }
    // `setAltitudeInRange` changes only the given cell; the neighbours that bound it stay at 50.
    EXPECT_EQ(rig.heightAt(7, 8), 50u);
}

TEST(AltitudeBrush, water_and_cells_off_the_map_stay_as_they_are)
{
    BrushRig rig;
    rig.plain(40);
    // The word is built with type 0, which the test treats as water.
    rig.map().setTerrainAt({4, 4}, terrainWord(0, 0, 40));  // water tile at (4, 4)
    IGSetAltitudeMapViewState* s = rig.altitude(1, 200, false, 255);
    const int32_t before = rig.map().getChangeCount();
    s->setAltitudeAbsolute({5, 5});
    // (5, 5) and (4, 5), (5, 4) touch the water tile: the shore cells go to 0, (4, 4) too.
    for (const auto& [x, y] : {std::pair{4, 4}, {5, 5}, {5, 4}, {4, 5}})
        EXPECT_EQ(rig.heightAt(x, y), 0u) << x << "," << y;
    EXPECT_GT(rig.heightAt(6, 6), 40u);
    // One brush application counts as a single change, however many cells it alters.
    EXPECT_EQ(rig.map().getChangeCount(), before + 1);
    s->setAltitudeAbsolute({0, 0});  // brush half off the map
    // Cells of the brush that fall off the map are skipped, and the cells on the map are still
    // raised.
    EXPECT_GT(rig.heightAt(0, 0), 40u);
}

TEST(AltitudeBrush, a_drag_within_one_cell_applies_once)
{
    BrushRig rig;
    rig.plain(0);
    rig.altitude(0, 10, true, 255);
    rig.root.postMove(rig.screenOfCell(6, 6));
    rig.root.postPress(platform::keys::MouseLeft);
    EXPECT_EQ(rig.heightAt(6, 6), 9u);
    const Point<int> p = rig.screenOfCell(9, 9);
    // The drag and the two one-pixel shifts after it stay within cell (9, 9), so the brush is
    // applied there only once.
    rig.root.postDrag(p);
    rig.root.postDrag({p.x + 1, p.y});
    rig.root.postDrag({p.x + 2, p.y + 1});
    EXPECT_EQ(rig.heightAt(9, 9), 9u);
    rig.root.postRelease(platform::keys::MouseLeft);
    // After the release, a drag no longer paints, so (10, 10) keeps its height of 0.
    rig.root.postDrag(rig.screenOfCell(10, 10));
    EXPECT_EQ(rig.heightAt(10, 10), 0u);
}

TEST(TerrainBrush, size_three_asks_seventeen_times_and_size_seven_cuts_the_corners)
{
    BrushRig rig;
    rig.view->counting = true;
    IGSetTerrainMapViewState* s = rig.terrain(3);
    s->setTerrain({8, 8});
    std::map<std::pair<int, int>, int> expected;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            expected[{8 + dx, 8 + dy}] = dx == 0 && dy == 0 ? 5 : dx == 0 || dy == 0 ? 2 : 1;
    EXPECT_EQ(rig.view->asked, expected);

    rig.view->asked.clear();
    s->setTerrainBrush(1, 0, 7);
    s->setTerrain({7, 7});  // the 16 x 16 map clips the 11 x 11 square to x, y 2..12
    EXPECT_EQ(rig.view->asked.count({2, 2}), 0u);
    EXPECT_EQ(rig.view->asked.count({12, 12}), 0u);
    EXPECT_EQ(rig.view->asked.count({3, 2}), 1u);
    // The 11 x 11 square spans 2..12 on both axes. Its 121 cells minus the 4 cut corners leaves
    // 117.
    EXPECT_EQ(rig.view->asked.size(), 117u);
    // A size of 0 or 1 paints the centre only.
    for (uint32_t size : {0u, 1u}) {
        rig.view->asked.clear();
        s->setTerrainBrush(1, 0, size);
        s->setTerrain({0, 0});
        EXPECT_EQ(rig.view->asked, (std::map<std::pair<int, int>, int>{{{0, 0}, 1}})) << size;
    }
    rig.view->asked.clear();
    s->setTerrainBrush(1, 0, 4);
    s->setTerrain({0, 0});
    EXPECT_EQ(rig.view->asked.size(), 9u);
    // At the map corner, size 4 covers cells 0..2 on both axes: 9 cells, including (2, 2).
    EXPECT_EQ(rig.view->asked.count({2, 2}), 1u);
}

TEST(TerrainBrush, strokes_paint_the_type_and_keys_reach_the_view)
{
    BrushRig rig;
    rig.map().setTerrainAt({5, 5}, terrainWord(2, 0, 33) | 7u << TerrainBits::IsleShift | TerrainBits::Road);
    IGSetTerrainMapViewState* s = rig.terrain(1);
    s->setTerrainBrush(0, 0, 1);
    rig.root.postMove(rig.screenOfCell(5, 5));
    rig.root.postPress(platform::keys::MouseLeft);
    const uint32_t word = rig.map().getTerrainAt({5, 5});
    // Painting keeps height and isle but clears the road bit.
    EXPECT_LT(terrainType(word), 2u);  // variant 0: either type of the water class
    EXPECT_EQ(terrainHeight(word), 33u);
    EXPECT_EQ(terrainIsle(word), 7u);
    EXPECT_EQ(word & TerrainBits::Road, 0u);
    rig.root.postDrag(rig.screenOfCell(6, 5));
    EXPECT_LT(terrainType(rig.map().getTerrainAt({6, 5})), 2u);
    rig.root.postRelease(platform::keys::MouseRight);  // only the left release ends a stroke
    EXPECT_TRUE(s->stroking);
    rig.root.postRelease(platform::keys::MouseLeft);
    EXPECT_FALSE(s->stroking);
    rig.root.postMove(rig.screenOfCell(9, 9));
    // With the stroke ended, a plain move no longer paints, so (9, 9) keeps type 2.
    EXPECT_EQ(terrainType(rig.map().getTerrainAt({9, 9})), 2u);
    for (int32_t key : {platform::keys::Escape, (platform::keys::F1 + 9)})
        EXPECT_FALSE(s->onPress({0, 0}, key));
    EXPECT_TRUE(s->onPress({0, 0}, platform::keys::Home));
}
