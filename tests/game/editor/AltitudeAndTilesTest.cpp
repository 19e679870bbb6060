/*
 * Tests of the editor map view's terrain editing on a TerrainEditRig: which map points count as
 * water, forced altitudes spread by the gradient, the water plane, tile painting with its
 * neighbour fixes and road clearing, the tile and class lookups, and the ground under a mine
 * cavern. The rig's set and fill take a type, a tile index and a height, and heightAt, typeAt and
 * classAt read cells back. Two randomized tests compare the view against models written here: a
 * flood fill with fresh marks per call, and plainWaterPlane's passes.
 */
#include "TerrainEditRig.h"

#include "functional/random/CRandom.h"
#include "game/savegame/SaveEntries.h"
#include "game/state/TerrainClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <random>
#include <set>
#include <vector>

namespace {

TEST(EditorAltitude, is_water_by_the_four_cells_around_a_point)
{
    TerrainEditRig rig;
    // Water at columns 0..4, land (grass) elsewhere, height 50 everywhere.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 5; ++x)
            rig.set(x, y, 0, 0, 50);
    // A point is a corner shared by four cells; points on or past the map's edge count as water,
    // and asking about them leaves the edge cell at (15, 0) at its height.
    EXPECT_TRUE(rig.view->isWater({16, 0}));  // (width, 0) lies outside
    EXPECT_TRUE(rig.view->isWater({-1, 3}));
    EXPECT_EQ(rig.heightAt(15, 0), 50u);

    EXPECT_TRUE(rig.view->isWater({2, 8}));  // all water: only the point goes to 0
    EXPECT_EQ(rig.heightAt(2, 8), 0u);
    // The lowered point does not pull its neighbour here, since 50 already lies within the
    // gradient of 0.
    EXPECT_EQ(rig.heightAt(1, 8), 50u);

    EXPECT_FALSE(rig.view->isWater({10, 8}));  // all land: nothing changes
    EXPECT_EQ(rig.heightAt(10, 8), 50u);

    EXPECT_TRUE(rig.view->isWater({5, 8}));  // the shore: 0 there, the gradient pulls its neighbours
    EXPECT_EQ(rig.heightAt(5, 8), 0u);
    // With gradient 20: the orthogonal neighbour (6, 12) at 200 is clamped to 0 + 20, and the
    // diagonal (6, 13) at 50 to 0 + 2 * 20 = 40.
    rig.view->maxGradient = 20;
    rig.set(5, 12, 3, 0, 200);
    rig.set(6, 12, 3, 0, 200);
    EXPECT_TRUE(rig.view->isWater({5, 12}));
    EXPECT_EQ(rig.heightAt(5, 12), 0u);
    EXPECT_EQ(rig.heightAt(6, 12), 20u);
    EXPECT_EQ(rig.heightAt(6, 13), 40u);
}

TEST(EditorAltitude, forcing_0_into_a_250_plateau_at_gradient_100_leaves_0_100_and_200)
{
    TerrainEditRig rig;
    rig.fill(3, 0, 250);
    // The band a cell is clamped into is centred on the forced altitude, not on the cell that
    // queued it; the offset only picks g or 2g. So every changed cell pulls its own neighbours to
    // 100 or 200, the change runs over the whole plateau, and no 250 is left.
    rig.view->setAltitudeAtBrutally({8, 8}, 0, &rig.map());
    EXPECT_EQ(rig.heightAt(8, 8), 0u);
    for (auto [dx, dy] : {std::pair{0, 1}, {1, 0}, {0, -1}, {-1, 0}})
        EXPECT_EQ(rig.heightAt(8 + dx, 8 + dy), 100u) << dx << "," << dy;
    for (auto [dx, dy] : {std::pair{1, 1}, {1, -1}, {-1, 1}, {-1, -1}})
        EXPECT_EQ(rig.heightAt(8 + dx, 8 + dy), 200u) << dx << "," << dy;
    std::set<uint32_t> seen;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            seen.insert(rig.heightAt(x, y));
    EXPECT_EQ(seen, (std::set<uint32_t>{0, 100, 200}));

    // Settled already: the point at the altitude and every neighbour within a..a+g.
    rig.fill(3, 0, 60);
    rig.set(8, 8, 3, 0, 10);
    rig.set(0, 0, 3, 0, 200);
    // The point already holds 10 and every neighbour lies within 10..110, so the fill stops at
    // once and the far cell at 200 is never reached.
    rig.view->setAltitudeAtBrutally({8, 8}, 10, &rig.map());
    EXPECT_EQ(rig.heightAt(0, 0), 200u);
}

// One fill after another on random heights lands where a plain fill with
// fresh marks for every call lands: no marks are left over between calls.
TEST(EditorAltitude, repeated_fills_match_a_fill_with_fresh_marks)
{
    constexpr int Size = 16;
    TerrainEditRig rig(Size, Size);
    std::mt19937 rng(58);
    std::vector<int> model(Size * Size);
    for (int i = 0; i < Size * Size; ++i) {
        model[size_t(i)] = int(rng() % 256);
        rig.set(i % Size, i / Size, 3, 0, uint32_t(model[size_t(i)]));
    }
    for (int fill = 0; fill < 300; ++fill) {
        const int g = int(rng() % 40), a = int(rng() % 256);
        const Point<int> start{int(rng() % Size), int(rng() % Size)};
        rig.view->maxGradient = uint8_t(g);
        rig.view->setAltitudeAtBrutally(start, uint8_t(a), &rig.map());
        // The early exit the view takes: the start already holds a and every in-map neighbour of
        // it lies in a..a+g, with the same g for diagonals.
        bool settled = model[size_t(start.y * Size + start.x)] == a;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int x = start.x + dx, y = start.y + dy;
                if (settled && x >= 0 && y >= 0 && x < Size && y < Size)
                    settled = model[size_t(y * Size + x)] >= a && model[size_t(y * Size + x)] <= a + g;
            }
        if (!settled) {
            // Marks start empty for every call; a mark keeps a cell from being clamped or queued
            // twice, which is what makes the fill end.
            std::vector<bool> marked(Size * Size);
            std::vector<Point<int>> queue{start};
            model[size_t(start.y * Size + start.x)] = a;
            for (size_t next = 0; next < queue.size(); ++next)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int x = queue[next].x + dx, y = queue[next].y + dy;
                        if (x < 0 || y < 0 || x >= Size || y >= Size || marked[size_t(y * Size + x)])
                            continue;
                        // The band is g for an orthogonal neighbour and 2g for a diagonal, clipped
                        // to 0..255; for example a = 250, g = 30 on a diagonal gives 190..255.
                        const int d = (std::abs(dx) + std::abs(dy)) * g;
                        const int low = std::max(a - d, 0), high = std::min(a + d, 255);
                        int& h = model[size_t(y * Size + x)];
                        if (h >= low && h <= high)
                            continue;
                        // A height outside the band moves to the nearer bound. The start itself
                        // has d = 0 and already holds a, so it is skipped and never marked.
                        h = h < low ? low : high;
                        marked[size_t(y * Size + x)] = true;
                        queue.push_back({x, y});
                    }
        }
        for (int i = 0; i < Size * Size; ++i)
            ASSERT_EQ(int(rig.heightAt(i % Size, i / Size)), model[size_t(i)]) << "fill " << fill << " cell " << i;
        // new heights now and then, so that fills keep having work
        const int cell = int(rng() % (Size * Size));
        // The changed cell is written to both the model and the map, so the next fill still has
        // heights to clamp.
        model[size_t(cell)] = int(rng() % 256);
        rig.set(cell % Size, cell / Size, 3, 0, uint32_t(model[size_t(cell)]));
    }
}

TEST(EditorAltitude, the_water_plane_levels_water_and_borders_and_keeps_the_gradient)
{
    for (int size : {16, 256}) {
        TerrainEditRig rig(size, size);
        // Seeding crtRand makes the heights the same in each run and for both sizes.
        crtSrand(7);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                rig.set(x, y, (x / 4 + y / 3) % 3 == 0 ? 0 : 3, 0, uint32_t(crtRand() % 256));
        rig.view->maxGradient = 30;
        rig.view->makeWaterPlane();
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // Row 0, column 0 and every water cell end at 0, and no two horizontal neighbours
                // differ by more than the gradient of 30.
                if (x == 0 || y == 0 || rig.typeAt(x, y) == 0) {
                    ASSERT_EQ(rig.heightAt(x, y), 0u) << x << "," << y;
                }
                if (x > 0) {
                    ASSERT_LE(std::abs(int(rig.heightAt(x, y)) - int(rig.heightAt(x - 1, y))), 30) << x << "," << y;
                }
            }
    }
}

// The plain water plane: the same passes with the shore pass asking isWater
// at every cell, which finds each cell's class anew after earlier fills.
void plainWaterPlane(TerrainEditRig& rig, int size)
{
    // The store is written directly, so only the height bits of each word change.
    MapStore& store = rig.map();
    const int32_t g = rig.view->maxGradient;
    auto setHeight = [&](int x, int y, int32_t h) {
        const uint32_t word = store.getTerrainAt({x, y});
        store.setTerrainAt({x, y}, (word & ~TerrainBits::HeightMask) | uint32_t(h) << TerrainBits::HeightShift);
    };
    // Water is read from the cell flag word, not from the type bits.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (store.getCellFlagWord({x, y}) & TerrainCondition::Water)
                setHeight(x, y, 0);
    for (int i = 0; i < size; ++i) {
        setHeight(0, i, 0);
        setHeight(i, 0, 0);
    }
    // A single forward sweep from (1, 1). Each cell is clamped in turn into the band of its three
    // cells already visited: 2g from the upper left, g from the cells above and to the left. For
    // example, with g = 10, h = 80 and a left neighbour at 50: 50 + 10 < 80, so h becomes 60.
    for (int y = 1; y < size; ++y)
        for (int x = 1; x < size; ++x) {
            int32_t h = int32_t(rig.heightAt(x, y));
            const int32_t around[3][3] = {{-1, -1, 2 * g}, {0, -1, g}, {-1, 0, g}};
            for (const auto& n : around) {
                const int32_t hn = int32_t(rig.heightAt(x + n[0], y + n[1]));
                if (hn - n[2] > h)
                    h = hn - n[2];
                else if (hn + n[2] < h)
                    h = hn + n[2];
            }
            setHeight(x, y, h);
        }
    // The points on the far edges x = size and y = size are forced to 0, and their fills pull the
    // cells beside them into the gradient.
    for (int y = 0; y <= size; ++y)
        rig.view->setAltitudeAtBrutally({size, y}, 0, &store);
    for (int x = 1; x < size; ++x)
        rig.view->setAltitudeAtBrutally({x, size}, 0, &store);
    // The answers are thrown away; each call may lower shore heights, as the first test shows.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            rig.view->isWater({x, y});
}

TEST(EditorAltitude, the_water_plane_matches_the_plain_passes_on_random_maps)
{
    std::mt19937 rng(58);
    for (int round = 0; round < 12; ++round) {
        // Every third round uses a full 256 map; the others use sizes from 16 to 63 and gradients
        // from 0 to 59.
        const int size = round % 3 == 0 ? 256 : 16 + int(rng() % 48);
        const uint8_t gradient = uint8_t(rng() % 60);
        // Lakes of every class's types, random heights, top bits kept.
        std::vector<uint32_t> words(MapStore::CellCount);
        for (uint32_t& word : words)
            word = uint32_t(rng() % 6) << 8 | uint32_t(rng() % 256) << 12 | (uint32_t(rng()) & 0xFFF00000u);
        // Square blobs of one type are drawn across the whole 256-wide store, even outside a
        // smaller rig's size.
        for (int blob = 0; blob < 20; ++blob) {
            const int cx = int(rng() % 256), cy = int(rng() % 256), r = 2 + int(rng() % 12);
            const uint32_t type = uint32_t(rng() % 6);
            for (int y = std::max(0, cy - r); y < std::min(256, cy + r); ++y)
                for (int x = std::max(0, cx - r); x < std::min(256, cx + r); ++x)
                    words[size_t(y) * 256 + size_t(x)] = (words[size_t(y) * 256 + size_t(x)] & ~0xF00u) | type << 8;
        }
        // Both runs start on fresh rigs from the same words, and the whole store is compared,
        // including cells beyond size.
        std::vector<uint32_t> results[2];
        for (int run = 0; run < 2; ++run) {
            TerrainEditRig rig(size, size);
            std::copy(words.begin(), words.end(), rig.map().getTerrainWords());
            rig.view->maxGradient = gradient;
            if (run == 0)
                rig.view->makeWaterPlane();
            else
                plainWaterPlane(rig, size);
            results[run].assign(rig.map().getTerrainWords(), rig.map().getTerrainWords() + MapStore::CellCount);
        }
        for (size_t i = 0; i < MapStore::CellCount; ++i)
            ASSERT_EQ(results[0][i], results[1][i]) << "round " << round << ", cell " << i;
    }
}

TEST(EditorTiles, a_tile_on_the_first_cell_of_an_old_2x2_first_gives_its_cells_1x1_tiles_and_keeps_heights)
{
    // Grass type 3: a 2 x 2 tile (0..3) and a 1 x 1 tile (4); type 4, grass variant 2: a 1 x 1 tile.
    TerrainEditRig rig(16, 16,
                       {{0, {0}}, {0, {0}}, {1, {0}}, {2, {0, 0x00010000, 0x01000000, 0x01010000, 0}}, {2, {0}},
                        {3, {0}}});
    rig.fill(3, 4, 0);
    const int cells[4][2] = {{4, 4}, {4, 5}, {5, 4}, {5, 5}};
    for (int k = 0; k < 4; ++k) {
        const Point<int> at{cells[k][0], cells[k][1]};
        // The four cells of an old 2 x 2 type 3 tile, with tiles 0..3 and heights 10..40. Each
        // also gets 9 in bits 20.. and a set top nibble.
        rig.set(at.x, at.y, 3, uint32_t(k), uint32_t(10 * (k + 1)));
        rig.map().setTerrainAt(at, rig.map().getTerrainAt(at) | 9u << 20 | 0xF0000000u);
    }
    const int32_t before = rig.map().getChangeCount();
    rig.view->setTerrainTileAt({4, 4}, 2, 2, &rig.map(), &rig.mgr);
    // The whole paint, with its re-tiled neighbours, counts as a single change.
    EXPECT_EQ(rig.map().getChangeCount(), before + 1);
    struct Expect {
        int x, y;
        uint32_t tile, height;
    };
    // Tile words read as type << 8 | tile. The painted cell gets type 4's tile 0, and the old
    // tile's other cells get type 3's 1 x 1 tile 4. All four keep their heights and island 9 and
    // lose the top nibble.
    for (Expect e : {Expect{4, 4, 0x400, 10}, {4, 5, 0x304, 20}, {5, 4, 0x304, 30}, {5, 5, 0x304, 40}}) {
        const uint32_t word = rig.map().getTerrainAt({e.x, e.y});
        EXPECT_EQ(word & 0xFFF, e.tile) << e.x << "," << e.y;
        EXPECT_EQ(terrainHeight(word), e.height) << e.x << "," << e.y;
        EXPECT_EQ(word & 0xF0000000u, 0u) << e.x << "," << e.y;
        EXPECT_EQ(terrainIsle(word), 9u) << e.x << "," << e.y;
    }

    // A 2 x 2 tile is laid column by column from its first cell.
    TerrainEditRig square(16, 16, {{0, {0}}, {0, {0}}, {1, {0}}, {2, {0}}, {2, {0, 0x00010000, 0x01000000, 0x01010000}},
                                   {3, {0}}});
    square.fill(3, 0, 5);
    square.view->setTerrainTileAt({7, 7}, 2, 2, &square.map(), &square.mgr);
    for (Expect e : {Expect{7, 7, 0x400, 5}, {7, 8, 0x401, 5}, {8, 7, 0x402, 5}, {8, 8, 0x403, 5}})
        EXPECT_EQ(square.map().getTerrainAt({e.x, e.y}) & 0xFFF, e.tile) << e.x << "," << e.y;
}

TEST(EditorTiles, grass_beside_desert_keeps_or_brings_a_ring_of_its_first_variant)
{
    struct Case {
        int32_t variant;
        uint32_t ringType;
    };
    // Variant 1 is the transition variant: desert may touch it. Variant 2 brings a ring of variant 1.
    for (Case c : {Case{1, 2}, Case{2, 3}}) {
        TerrainEditRig rig;
        // Type 2 is the only type of class 1, and painting class 2 adds types 3 (variant 1) or 4
        // (variant 2).
        rig.fill(2, 0, 40);
        rig.view->setTerrainTileAt({8, 8}, 2, c.variant, &rig.map(), &rig.mgr);
        // Desert re-tiles the painted cell too: only variant 1 stands beside it.
        EXPECT_EQ(rig.typeAt(8, 8), 3u) << c.variant;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                if (dx || dy) {
                    EXPECT_EQ(rig.typeAt(8 + dx, 8 + dy), c.ringType) << c.variant << ": " << dx << "," << dy;
                    EXPECT_EQ(rig.heightAt(8 + dx, 8 + dy), 40u);
                }
            }
        // Cells two steps away keep type 2, so only the ring of eight cells around the painted one
        // is re-tiled.
        EXPECT_EQ(rig.typeAt(10, 8), 2u);
        EXPECT_EQ(rig.typeAt(8, 5), 2u);
    }
}

TEST(EditorTiles, random_painting_of_a_random_map_always_ends)
{
    TerrainEditRig rig(32, 32);
    crtSrand(1234);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            rig.set(x, y, uint32_t(crtRand() % 7), 0, 0);  // type 6 is undefined
    const int32_t before = rig.map().getChangeCount();
    for (int n = 0; n < 300; ++n) {
        // Points range from -1 to 32, one step off every edge, with classes 0..3 and variants
        // 0..2.
        const Point<int> at{crtRand() % 34 - 1, crtRand() % 34 - 1};
        rig.view->setTerrainTileAt(at, crtRand() % 4, crtRand() % 3, &rig.map(), &rig.mgr);
    }
    // At least 250 of the 300 paints must be counted as changes, and every call must return.
    EXPECT_GT(rig.map().getChangeCount(), before + 250);
    int undefined = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            undefined += rig.classAt(x, y) < 0;
    // About one cell in seven was made undefined; painting must not leave more than that.
    EXPECT_LT(undefined, 32 * 32 / 7);
}

TEST(EditorTiles, a_class_or_type_without_fitting_tiles_is_refused)
{
    // Desert has no type; swamp's type has tiles that only continue; grass has no 1 x 1 tile.
    TerrainEditRig rig(16, 16, {{0, {0}}, {2, {0, 0x00010000, 0x01000000, 0x01010000}}, {3, {0x00010000}}});
    rig.fill(0, 0, 30);
    const uint32_t before = rig.map().getTerrainAt({3, 3});
    for (int32_t cls : {1, 3, 7, -1})
        rig.view->setTerrainTileAt({3, 3}, cls, 0, &rig.map(), &rig.mgr);
    rig.view->setTerrainTileAt({3, 3}, 0, 5, &rig.map(), &rig.mgr);  // variant beyond the table's types
    // None of the refused calls, including class 0 with variant 5, may change the cell's word.
    EXPECT_EQ(rig.map().getTerrainAt({3, 3}), before);
    // -1 means no tile; 0x100 is type 1's tile 0, its 2 x 2 tile.
    EXPECT_EQ(EIGMapView::any1x1Tile(2, 1, &rig.mgr), -1);
    EXPECT_EQ(EIGMapView::anyTile(3, 1, &rig.mgr), -1);
    EXPECT_EQ(EIGMapView::anyTile(1, 1, &rig.mgr), -1);
    EXPECT_EQ(EIGMapView::anyTile(2, 1, &rig.mgr), 0x100);
}

TEST(EditorTiles, class_runs_and_variants)
{
    TerrainEditRig rig;
    struct Case {
        uint32_t type;
        int32_t cls, variant;
    };
    // In the default table types run by class, and a type's variant counts from 1 within its
    // class's run.
    for (Case c : {Case{0, 0, 0}, {1, 0, 1}, {2, 1, 1}, {3, 2, 1}, {4, 2, 2}, {5, 3, 1}}) {
        EXPECT_EQ(terrainClassOf(rig.mgr, c.type), c.cls) << c.type;
        EXPECT_EQ(variantWithinClass(rig.mgr, c.type, c.cls), c.variant) << c.type;
    }
    EXPECT_EQ(terrainClassOf(rig.mgr, 9), -1);
    EXPECT_EQ(firstTypeOfClass(rig.mgr, 2, 16), 3);
    EXPECT_EQ(classRunLength(rig.mgr, 3), 2);
    // Class 2, variant 2 picks the second type of the run that starts at type 3.
    EXPECT_EQ(pickTerrainType(rig.mgr, 2, 2, 16), 4);
    std::set<int32_t> drawn;
    // Variant 0 picks at random among class 0's types 0 and 1; 50 draws are expected to hit both.
    for (int n = 0; n < 50; ++n)
        drawn.insert(pickTerrainType(rig.mgr, 0, 0, 16));
    EXPECT_EQ(drawn, (std::set<int32_t>{0, 1}));
}

} // namespace

namespace {

TEST(EditorTiles, water_laid_on_a_road_takes_the_road_and_its_neighbours_links_to_it)
{
    TerrainEditRig rig;
    MapStore& map = rig.map();
    map.setRoadAt({8, 8}, 0xF);
    struct Neighbour {
        int x, y;
        int32_t before, after;
    };
    // North keeps its own northward link, south its eastward one, and so on.
    const Neighbour neighbours[] = {{8, 7, 8 | 1, 1}, {8, 9, 1 | 4, 4}, {9, 8, 2 | 8, 8}, {7, 8, 4 | 2, 2}};
    for (const Neighbour& n : neighbours)
        map.setRoadAt({n.x, n.y}, n.before);
    map.setRoadAt({3, 3}, 0xF);  // far away: untouched
    rig.view->setTerrainTileAt({8, 8}, 0, 1, &map, &rig.mgr);
    EXPECT_EQ(rig.classAt(8, 8), 0);
    EXPECT_EQ(map.getRoadAt({8, 8}), 0);
    for (const Neighbour& n : neighbours)
        EXPECT_EQ(map.getRoadAt({n.x, n.y}), n.after) << n.x << "," << n.y;
    EXPECT_EQ(map.getRoadAt({3, 3}), 0xF);

    // A road on land that is re-tiled keeps its cells' links.
    rig.view->setTerrainTileAt({3, 3}, 2, 1, &map, &rig.mgr);
    EXPECT_EQ(map.getRoadAt({3, 3}), 0xF);
}

} // namespace

namespace {

TEST(EditorAltitude, a_mine_cavern_raises_its_hill_beside_a_flattened_column_by_variant)
{
    struct Case {
        uint8_t flags;
        Point<int> hill;   // a cell of height 255 in the walk
        Point<int> slope;  // a cell of height 180
    };
    // Variant 0 walks rows y + 1 .. y - 3 and columns x .. x - 5; variant 1 rows y .. y - 5, columns x + 1 .. x - 3.
    for (Case c : {Case{0, {9, 10}, {9, 11}}, Case{1, {9, 9}, {10, 10}}}) {
        TerrainEditRig rig(32, 32);
        rig.fill(3, 0, 30);
        uint8_t properties[64] = {};
        // Byte 40 of the properties picks the variant the cases walk.
        properties[40] = c.flags;
        rig.view->setAltitudeUnderMinecavern({10, 10}, properties);
        EXPECT_EQ(rig.heightAt(c.hill.x, c.hill.y), 255u) << int(c.flags);
        EXPECT_EQ(rig.heightAt(c.slope.x, c.slope.y), 180u) << int(c.flags);
        // A cell far outside the walk keeps the filled height.
        EXPECT_EQ(rig.heightAt(20, 20), 30u) << int(c.flags);
    }
}

// A load makes every cavern again on the ground its file holds. Type 3 has
// six one-cell tiles, so a tile drawn afresh rarely matches the one it replaces.
TEST(EditorAltitude, a_cavern_made_by_a_load_keeps_the_tiles_of_its_ground_and_a_placed_one_draws_them_afresh)
{
    // Type 3 gets six plain tiles, so a laid cell can take any tile index from 0 to 5.
    TerrainEditRig rig(32, 32, {{0, {0, 0}}, {0, {0, 0}}, {1, {0, 0}}, {2, {0, 0, 0, 0, 0, 0}}, {2, {0, 0}}, {3, {0, 0}}});
    uint8_t properties[64] = {};
    const Point<int> cavern{10, 10};
    // The first placement lays type 3 on the walk, which the checks below need.
    rig.view->setAltitudeUnderMinecavern(cavern, properties);
    // The cells the cavern lays tiles on (rows y + 1 .. y - 3, columns x .. x - 5),
    // each given a tile of the test's own choosing.
    std::vector<Point<int>> laid;
    for (int i : {1, 2, 3, 7, 8, 13, 19, 20, 25, 26, 27}) {
        // The walk is six columns wide: i % 6 steps back from x and i / 6 steps back from y + 1.
        // For example, i = 13 gives (10 - 1, 11 - 2) = (9, 9).
        laid.push_back({cavern.x - i % 6, cavern.y + 1 - i / 6});
        ASSERT_EQ(rig.typeAt(laid.back().x, laid.back().y), 3u) << i;
    }
    auto chooseTiles = [&] {
        for (size_t i = 0; i < laid.size(); ++i)
            rig.set(laid[i].x, laid[i].y, 3, uint32_t(i % 6), rig.heightAt(laid[i].x, laid[i].y));
    };
    auto words = [&] { return std::vector<uint32_t>(rig.map().getTerrainWords(), rig.map().getTerrainWords() + MapStore::CellCount); };

    for (unsigned seed = 1; seed <= 20; ++seed) {
        chooseTiles();
        const std::vector<uint32_t> saved = words();
        {
            LoadingScope loading;
            crtSrand(seed);
            rig.view->setAltitudeUnderMinecavern(cavern, properties);
        }
        const std::vector<uint32_t> after = words();
        // mismatch gives the first differing index, or the size when none differs; the message
        // splits the index into x = index % 256 and y = index / 256.
        const auto changed = std::mismatch(saved.begin(), saved.end(), after.begin()).first - saved.begin();
        EXPECT_EQ(changed, ptrdiff_t(saved.size()))
            << "seed " << seed << ": cell (" << changed % 256 << ", " << changed / 256 << ") changed";

        // Placed by the user, the cavern still lays tiles of its own drawing.
        crtSrand(seed);
        rig.view->setAltitudeUnderMinecavern(cavern, properties);
        size_t drawn = 0;
        for (size_t i = 0; i < laid.size(); ++i)
            drawn += (rig.map().getTerrainAt(laid[i]) & 0xFFF) != (3u << 8 | uint32_t(i % 6));
        EXPECT_GT(drawn, 0u) << "seed " << seed;
    }

    // Ground that does not hold the cavern's tile is laid while loading too:
    // another type, and a tile index beyond the type's tiles.
    struct Case {
        uint32_t type, tile;
    };
    // The odd cell gets another type, or a type 3 tile index of 6 or more, which type 3 does not
    // have.
    for (Case c : {Case{4, 0}, Case{2, 1}, Case{3, 6}, Case{3, 0xFE}}) {
        chooseTiles();
        const Point<int> odd = laid[laid.size() / 2];
        rig.set(odd.x, odd.y, c.type, c.tile, rig.heightAt(odd.x, odd.y));
        {
            LoadingScope loading;
            rig.view->setAltitudeUnderMinecavern(cavern, properties);
        }
        // During the load the odd cell is laid again as type 3 with a tile below 6, while laid[0]
        // keeps its chosen tile 0.
        EXPECT_EQ(rig.typeAt(odd.x, odd.y), 3u) << c.type << "/" << c.tile;
        EXPECT_LT(rig.map().getTerrainAt(odd) & 0xFF, 6u) << c.type << "/" << c.tile;
        EXPECT_EQ(rig.map().getTerrainAt(laid[0]) & 0xFFF, 3u << 8) << "its neighbours keep theirs";
    }
}

} // namespace
