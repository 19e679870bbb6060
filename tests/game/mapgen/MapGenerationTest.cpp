/*
 * Tests the editor's fill and tile-pick routines on a started editor session. doEmptyMap fills the
 * map with one terrain class. any1x1TileFromType draws a one-cell tile of a type, and anyTileMap
 * redraws the tile of every cell. EmptyMaps reaches the session's map store and map manager and
 * decodes terrain words, so each test can check class, height and tile size per cell. The draw
 * tests seed crtSrand and compare the next crtRand value to prove how many draws a routine took,
 * and they capture stderr to check the errors it reports.
 */
#include "game/dialogs/EIGMap.h"
#include "game/dialogs/MapGeneration.h"
#include "game/dialogs/ResourceScattering.h"

#include "fixtures/StartedEditor.h"
#include "functional/random/CRandom.h"
#include "game/gfx/MapMgr.h"
#include "game/map/MapStore.h"
#include "game/state/TerrainClasses.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

struct EmptyMaps : StartedEditorState {
    MapStore& map() { return session->mapStore; }
    MapMgr& mgr() { return *session->mapMgr; }
    // The class comes from the map manager's class of the cell's terrain type.
    int32_t classAt(int x, int y) { return terrainClassOf(mgr(), terrainType(map().getTerrainAt({x, y}))); }
    // Width times height of the tile that the word's type and variant name; 1 means a one-cell
    // tile.
    uint32_t sizeOfTile(uint32_t word)
    {
        uint32_t w = 0, h = 0;
        mgr().getTileSize(&w, &h, terrainType(word), terrainVariant(word));
        return w * h;
    }
    // Walks each cell's link list from getCellValue until a link reaches ListEnd. It keeps ids
    // whose top four bits equal owner, so an object listed in several cells appears once per cell.
    std::vector<ObjectId> objectsOf(uint32_t owner)
    {
        std::vector<ObjectId> ids;
        for (int y = 0; y < int(map().getHeight()); ++y)
            for (int x = 0; x < int(map().getWidth()); ++x)
                for (uint32_t link = map().getCellValue({x, y}); link < MapStore::ListEnd; link = map().getLink(link).next)
                    if (map().getLink(link).objectId >> 28 == owner)
                        ids.push_back(map().getLink(link).objectId);
        return ids;
    }
};

TEST_F(EmptyMaps, every_cell_takes_a_one_cell_tile_of_the_class_at_height_zero_keeping_the_top_bits)
{
    map().setSize(32, 32);
    for (uint8_t terrainClass = 0; terrainClass < 4; ++terrainClass) {
        // The cell is seeded with bits in the top twelve and below them; after the fill only the
        // top twelve must survive.
        map().setTerrainAt({3, 5}, 0xABC00000u | 0x7F000u);
        // (40, 40) lies outside the 32 x 32 map.
        map().setTerrainAt({40, 40}, 0x12345678u);
        doEmptyMap(terrainClass, 0);
        std::set<uint32_t> types;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const uint32_t word = map().getTerrainAt({x, y});
                ASSERT_EQ(classAt(x, y), terrainClass) << x << "," << y;
                ASSERT_EQ(terrainHeight(word), 0u);
                ASSERT_EQ(sizeOfTile(word), 1u);
                types.insert(terrainType(word));
            }
        EXPECT_EQ(map().getTerrainAt({3, 5}) & 0xFFF00000u, 0xABC00000u);
        // Cells beyond the map stay as they were.
        EXPECT_EQ(map().getTerrainAt({40, 40}), 0x12345678u);
        const int32_t first = firstTypeOfClass(mgr(), terrainClass, 16);
        // The number of distinct types used must equal the run of types of this class that starts
        // at its first type, so the fill spreads over the whole run.
        EXPECT_EQ(int32_t(types.size()), classRunLength(mgr(), first)) << "class " << int(terrainClass);
    }
}

TEST_F(EmptyMaps, the_fill_lights_fewer_steps_the_higher_the_density)
{
    // Twelve steps up to density 175, one less from 176, one at 2000; the
    // scattering after the fill does not touch the change counter.
    const struct {
        int32_t density;
        int32_t steps;
    } cases[] = {{0, 12}, {175, 12}, {176, 11}, {2000, 1}};
    map().setSize(64, 64);
    for (const auto& c : cases) {
        // The change counter difference counts the fill's steps. Density 0 and 175 both give 12,
        // 176 gives 11, and 2000 gives 1.
        const int32_t before = map().getChangeCount();
        doEmptyMap(2, c.density);
        EXPECT_EQ(map().getChangeCount() - before, c.steps) << "density " << c.density;
    }
}

TEST_F(EmptyMaps, a_class_without_terrain_type_leaves_the_map_as_it_was)
{
    map().setSize(32, 32);
    // A first fill with class 1 gives a known state to compare against.
    doEmptyMap(1, 0);
    std::vector<uint32_t> before(map().getTerrainWords(), map().getTerrainWords() + MapStore::CellCount);
    testing::internal::CaptureStderr();
    doEmptyMap(7, 0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("No terrain type of class 7"), std::string::npos) << log;
    EXPECT_TRUE(std::equal(before.begin(), before.end(), map().getTerrainWords()));
}

TEST_F(EmptyMaps, a_type_without_plain_tile_gives_tile_zero_without_drawing)
{
    MapMgr& m = mgr();
    // The copy is put back right after the call, before any check runs.
    const MapMgr::TerrainType saved = m.terrainTypes[2];
    // Zeroing classCount[0] leaves type 2 with no one-cell tile.
    m.terrainTypes[2].classCount[0] = 0;
    crtSrand(77);
    testing::internal::CaptureStderr();
    const uint32_t value = any1x1TileFromType(map(), 2);
    const std::string log = testing::internal::GetCapturedStderr();
    // The value after the call is compared below with the first value after reseeding with 77; if
    // they are equal, the call took no draw.
    const int next = crtRand();
    m.terrainTypes[2] = saved;
    // The type sits in bits 8 and up, and tile 0 sits in the low byte.
    EXPECT_EQ(value, 2u << 8);
    EXPECT_NE(log.find("no 1x1 tile"), std::string::npos) << log;
    crtSrand(77);
    EXPECT_EQ(next, crtRand()) << "no draw was taken";
    // Types beyond the table have no tile either.
    EXPECT_EQ(any1x1TileFromType(map(), 16), 0u);
}

TEST_F(EmptyMaps, any_tile_map_keeps_each_cells_type_height_and_top_bits)
{
    map().setSize(32, 32);
    doEmptyMap(2, 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            map().setTerrainAt({x, y}, map().getTerrainAt({x, y}) | uint32_t((x + y) & 0xFF) << 12 | 0x30000000u);
    std::vector<uint32_t> before(map().getTerrainWords(), map().getTerrainWords() + MapStore::CellCount);
    anyTileMap(map());
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const uint32_t word = map().getTerrainAt({x, y});
            // Storage rows are 256 cells wide whatever the map width is.
            ASSERT_EQ(word & ~0xFFu, before[size_t(y) * 256 + size_t(x)] & ~0xFFu);
            ASSERT_EQ(sizeOfTile(word), 1u);
        }
}

TEST_F(EmptyMaps, any_tile_map_draws_the_tiles_and_random_numbers_of_a_draw_per_cell)
{
    // Type 2 without plain tiles: tile 0, no draw, one report for the whole map.
    MapMgr& m = mgr();
    const MapMgr::TerrainType saved = m.terrainTypes[2];
    m.terrainTypes[2].classCount[0] = 0;
    map().setSize(64, 48);
    for (uint32_t seed : {1u, 5u, 99u}) {
        crtSrand(seed);
        // The whole 256 x 256 storage is filled, cells beyond the 64 x 48 map included.
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                map().setTerrainAt({x, y}, uint32_t(crtRand()) << 16 ^ uint32_t(crtRand()));
        std::vector<uint32_t> expected(map().getTerrainWords(), map().getTerrainWords() + MapStore::CellCount);
        crtSrand(seed);
        testing::internal::CaptureStderr();
        // The model redraws each map cell in row order on the same seed and keeps all but the low
        // twelve bits. Its own log output is captured and thrown away.
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                uint32_t& word = expected[MapStore::cellIndex({x, y})];
                word = (word & ~0xFFFu) | (any1x1TileFromType(map(), terrainType(word)) & 0xFFFu);
            }
        // The value after the model's draws; anyTileMap must leave the generator at the same
        // point.
        const int nextOfModel = crtRand();
        testing::internal::GetCapturedStderr();
        crtSrand(seed);
        testing::internal::CaptureStderr();
        anyTileMap(map());
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(crtRand(), nextOfModel) << "seed " << seed;
        for (size_t i = 0; i < MapStore::CellCount; ++i)
            ASSERT_EQ(map().getTerrainWords()[i], expected[i]) << "seed " << seed << ", cell " << i;
        const std::string line = "Terrain type 2 has no 1x1 tile";
        const size_t at = log.find(line);
        EXPECT_NE(at, std::string::npos) << log;
        // The report for type 2 must appear exactly once, although many cells are of type 2.
        EXPECT_EQ(log.find(line, at + 1), std::string::npos) << log;
    }
    m.terrainTypes[2] = saved;
}

} // namespace
