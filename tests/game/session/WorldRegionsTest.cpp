/*
 * Checks how GameSession::analyzeTerrain cuts a map into land and water regions, folds some small
 * ones into a neighbour, and builds isleGraph with one node per region holding its cell count,
 * kind and neighbours. It then checks countIsleResources, which counts fish-ground resources per
 * isle node, and checkTerrainForProps, which matches a cell's terrain kind against a properties
 * record. Maps are drawn from strings: '.' is land, '~' water and '?' a class without terrain
 * type. isleAt reads the region id packed into each terrain word, so an analysis has to follow the
 * last drawing for ids and cells to agree.
 */
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct Regions : ::testing::Test {
    TerrainClasses classes;
    GameSession session;

    const Isle* isleOf(int x, int y) const { return session.isleGraph.getIsle(isleAt(session, x, y)); }
};

TEST_F(Regions, a_map_of_land_only_is_one_region_without_neighbours)
{
    fillMap(session, 6, 4, '.');
    const int32_t changes = session.mapStore.getChangeCount();
    session.analyzeTerrain(1);
    EXPECT_EQ(session.mapStore.getRegionCount(), 1);
    // An analysis raises the map store's change count by exactly one.
    EXPECT_EQ(session.mapStore.getChangeCount(), changes + 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(isleAt(session, x, y), 0u);
    ASSERT_EQ(session.isleGraph.nodes.size(), 1u);
    const Isle* isle = session.isleGraph.nodes[0];
    EXPECT_EQ(isle->cellCount, 24);
    EXPECT_EQ(isle->flags, Isle::LandKind);
    EXPECT_TRUE(isle->neighbours.empty());
    ASSERT_NE(session.isleGraph.pairTables, nullptr);
    EXPECT_EQ(session.isleGraph.pairTables[8].count, 1);
}

TEST_F(Regions, a_lake_of_eleven_cells_goes_into_the_isle_around_it_and_one_of_twelve_stays)
{
    // The lake is row 2's eight water cells (x 2..9) plus row 3's three (x 2..4), eleven in all,
    // inside 29 land cells. The second map widens row 3 to four cells, making twelve.
    const std::vector<std::string> eleven = {
        "~~~~~~~~~~~~",
        "~..........~",
        "~.~~~~~~~~.~",
        "~.~~~......~",
        "~..........~",
        "~~~~~~~~~~~~",
    };
    drawMap(session, eleven);
    session.analyzeTerrain(0);
    EXPECT_EQ(session.mapStore.getRegionCount(), 2);
    const uint32_t isle = isleAt(session, 1, 1);
    EXPECT_NE(isle, isleAt(session, 0, 0));
    for (const Point<int> lake : {Point<int> {2, 2}, Point<int> {9, 2}, Point<int> {4, 3}}) {
        // Each folded lake cell takes the isle's id and SessionMark and loses its water bits in
        // the flag word, but keeps WaterClass as its terrain type.
        const uint32_t word = session.mapStore.getTerrainAt(lake);
        EXPECT_EQ(terrainIsle(word), isle);
        EXPECT_TRUE(word & TerrainBits::SessionMark);
        EXPECT_EQ(terrainType(word), TerrainClasses::WaterClass) << "the cell keeps its terrain";
        EXPECT_EQ(session.mapStore.getCellFlagWord(lake), 0x1000u | 0x400) << "no water bits any more";
    }
    // Only folded cells carry SessionMark; the isle's own land does not.
    EXPECT_FALSE(session.mapStore.getTerrainAt({1, 1}) & TerrainBits::SessionMark);
    // The 29 land cells plus the 11 folded lake cells.
    EXPECT_EQ(isleOf(1, 1)->cellCount, 29 + 11);
    EXPECT_EQ(isleOf(1, 1)->flags, Isle::LandKind);

    std::vector<std::string> twelve = eleven;
    twelve[3] = "~.~~~~.....~";
    drawMap(session, twelve);
    session.analyzeTerrain(0);
    // At twelve cells the lake stays its own region, so sea, isle and lake give three.
    EXPECT_EQ(session.mapStore.getRegionCount(), 3);
    EXPECT_NE(isleAt(session, 2, 2), isleAt(session, 1, 1));
    EXPECT_NE(isleAt(session, 2, 2), isleAt(session, 0, 0));
    EXPECT_FALSE(session.mapStore.getTerrainAt({2, 2}) & TerrainBits::SessionMark);
    EXPECT_EQ(isleOf(2, 2)->cellCount, 12);
    EXPECT_EQ(isleOf(2, 2)->flags, Isle::WaterKind);
}

TEST_F(Regions, an_isle_with_a_small_lake_and_nothing_else_keeps_the_lake)
{
    // The two regions of greatest rank are never folded.
    drawMap(session, {
                         "........",
                         ".~~~~~~.",
                         ".~~~~~..",
                         "........",
                     });
    session.analyzeTerrain(0);
    EXPECT_EQ(session.mapStore.getRegionCount(), 2);
    EXPECT_EQ(isleAt(session, 0, 0), 0u) << "the region of cell (0, 0) is region 0";
    EXPECT_EQ(isleAt(session, 1, 1), 1u);
    // Six plus five water cells, a lake that the previous test would fold.
    EXPECT_EQ(isleOf(1, 1)->cellCount, 11);
    ASSERT_EQ(isleOf(0, 0)->neighbours.size(), 1u);
    EXPECT_EQ(isleOf(0, 0)->neighbours.front().isle, isleOf(1, 1));
    // Integer division makes 1 / 2 zero, so the expected distance is 2.
    EXPECT_EQ(isleOf(0, 0)->neighbours.front().distance, 2 * (1 + 1 / 2));
}

TEST_F(Regions, regions_touching_only_at_a_corner_are_one)
{
    struct Case {
        std::vector<std::string> rows;
        int32_t regions;
    };
    // Diagonal contact joins cells of either kind: in the first case both land cells form one
    // region and both water cells another. In the third case a full row and column of water
    // separates the four land corners, giving 4 + 1 regions.
    const Case cases[] = {
        {{".~", "~."}, 2},
        {{"..~~", "..~~", "~~..", "~~.."}, 2},
        {{".~.", "~~~", ".~."}, 5}, // land cells two apart stay apart
        {{"~.~.~", ".~.~.", "~.~.~"}, 2},
    };
    for (const Case& c : cases) {
        drawMap(session, c.rows);
        session.analyzeTerrain(0);
        EXPECT_EQ(session.mapStore.getRegionCount(), c.regions) << c.rows[0];
    }
    drawMap(session, {"..~~", "..~~", "~~..", "~~.."});
    session.analyzeTerrain(0);
    EXPECT_EQ(isleAt(session, 0, 0), isleAt(session, 3, 3));
    EXPECT_EQ(isleAt(session, 2, 0), isleAt(session, 0, 3));
    // The two 2 x 2 land blocks meet only at a corner and still form one isle of 8 cells.
    EXPECT_EQ(isleOf(0, 0)->cellCount, 8);
}

TEST_F(Regions, a_class_without_terrain_type_counts_as_water)
{
    drawMap(session, {"..?..", "..?.."});
    session.analyzeTerrain(0);
    // The '?' column splits the land into two regions and forms a third, of water kind, itself.
    EXPECT_EQ(session.mapStore.getRegionCount(), 3);
    EXPECT_EQ(isleOf(2, 0)->flags, Isle::WaterKind);
}

TEST_F(Regions, beyond_the_kept_regions_the_smallest_isles_with_one_neighbour_are_folded_first)
{
    // 254 isles of two cells and 46 of one cell in one sea: 301 regions.
    fillMap(session, 256, 256, '~');
    std::vector<Point<int>> pairs, singles;
    for (int n = 0; n < 300; ++n) {
        // Isles sit three cells apart, 80 to a row, so water separates them even diagonally. The
        // first 254 are two-cell pairs and the remaining 46 single cells.
        const Point<int> at {1 + 3 * (n % 80), 1 + 3 * (n / 80)};
        setCell(session, at, '.');
        if (n < 254) {
            setCell(session, {at.x + 1, at.y}, '.');
            pairs.push_back(at);
        } else {
            singles.push_back(at);
        }
    }
    session.analyzeTerrain(0);
    // 1 sea + 254 pairs + 46 singles gives 301 regions; folding the 46 single cells, the smallest
    // isles, into the sea leaves 255.
    EXPECT_EQ(session.mapStore.getRegionCount(), 255);
    const uint32_t sea = isleAt(session, 0, 0);
    for (const Point<int>& at : singles) {
        const uint32_t word = session.mapStore.getTerrainAt(at);
        EXPECT_EQ(terrainIsle(word), sea);
        EXPECT_EQ(word & 0x000FFFFF, 0u) << "the folded land cell loses type and altitude";
    }
    std::set<uint32_t> ids;
    for (const Point<int>& at : pairs) {
        EXPECT_NE(isleAt(session, at.x, at.y), sea);
        EXPECT_EQ(isleAt(session, at.x + 1, at.y), isleAt(session, at.x, at.y));
        ids.insert(isleAt(session, at.x, at.y));
    }
    // Every pair keeps an id of its own.
    EXPECT_EQ(ids.size(), pairs.size());
    EXPECT_EQ(session.isleGraph.getIsle(sea)->neighbours.size(), 254u);
    // The 65536 cells minus the 508 cells of the pairs; the folded singles now count as sea.
    EXPECT_EQ(session.isleGraph.getIsle(sea)->cellCount, 256 * 256 - 2 * 254);
}

TEST_F(Regions, a_new_analysis_replaces_the_graph_and_empties_the_counters)
{
    drawMap(session, {"~~~~", "~..~", "~~~~"});
    session.analyzeTerrain(0);
    Isle* isle = session.isleGraph.getIsle(isleAt(session, 1, 1));
    // Counters are set by hand so that the next analysis can be seen to start them from zero.
    isle->shipCounters[4] = 3;
    isle->resourceCount = 2;
    session.analyzeTerrain(0);
    const Isle* fresh = session.isleGraph.getIsle(isleAt(session, 1, 1));
    EXPECT_EQ(fresh->shipCounters[4], 0);
    EXPECT_EQ(fresh->resourceCount, 0);
    // Only the sea and the small isle, with no nodes left over from the first analysis.
    EXPECT_EQ(session.isleGraph.nodes.size(), 2u);
}

} // namespace

#include "functional/render/DataCache.h"
#include "game/gfx/MapMgr.h"

namespace {

struct RegionRecords : WorldRecords {
    TerrainClasses classes;

    // A resource object of player 3 whose record is the properties record itself.
    ObjectId resource(Point<int> cell, RecordHandle properties)
    {
        ObjectEntry entry {};
        entry.x = uint16_t(cell.x);
        entry.y = uint16_t(cell.y);
        entry.recordHandle = properties;
        const ObjectId id = s.mapStore.newObject(ResourcePlayer, entry);
        s.mapStore.setObject(id);
        return id;
    }
};

TEST_F(RegionRecords, fish_grounds_are_counted_per_isle_and_cells_without_isle_node_are_passed_over)
{
    drawMap(s, {
                   "~~~~~~",
                   "~..~~~",
                   "~~~~~~",
               });
    s.analyzeTerrain(0);
    const RecordHandle grounds = type(10), fishType = type(39);
    // Type 39 becomes a member of type 10, the fish-ground group; the oak's type 36 does not.
    member(grounds, fishType);
    const RecordHandle fish = props(fishType, 6);
    const RecordHandle oak = props(type(36), 6);
    resource({0, 0}, fish);
    resource({5, 2}, fish);
    resource({5, 2}, fish); // two in one cell
    resource({1, 1}, oak);
    // A destroyed fish object must be left out of the count.
    s.mapStore.getObject(resource({4, 0}, fish))->flags |= ObjectFlags::Destroyed;
    // A fish unit of ResourcePlayer, counted through its own map object.
    const ObjectId fishUnit = s.getUnitsObjectId(unitAt(ResourcePlayer, fish, {3, 2}));
    ASSERT_NE(fishUnit, 0u);
    // A cell changed after the analysis: its isle id has no node.
    resource({4, 2}, fish);
    s.mapStore.setTerrainAt({4, 2}, s.mapStore.getTerrainAt({4, 2}) | (77u << TerrainBits::IsleShift));

    s.countIsleResources();
    // On the sea: (0, 0), the two at (5, 2) and the unit at (3, 2) make 4. The destroyed one, the
    // one whose isle id has no node, and the oak are left out.
    EXPECT_EQ(s.isleGraph.getIsle(isleAt(s, 0, 0))->resourceCount, 4);
    // The oak stands on the land isle but is not a fish type, so the land count stays 0.
    EXPECT_EQ(s.isleGraph.getIsle(isleAt(s, 1, 1))->resourceCount, 0);
}

TEST_F(RegionRecords, terrain_suitability_compares_the_kind_of_the_cells_terrain_type)
{
    DataCache cache {31};
    MapMgr mapMgr {&cache};
    // Only terrain types 0 and 2 get a tile and a class value. The cases show this gives the '~'
    // cell kind 0, the '.' cell kind 2 and the '?' cell kind -1.
    mapMgr.terrainTypes[0].tileCount = 1;
    mapMgr.terrainTypes[0].classValue = 0;
    mapMgr.terrainTypes[2].tileCount = 1;
    mapMgr.terrainTypes[2].classValue = 2;
    s.mapMgr = &mapMgr;
    drawMap(s, {"~.?"});
    auto onTerrain = [&](int32_t kind) {
        const RecordHandle terrain = sample.add(s.tables.Terrain, [&](uint8_t* d) {
            writeField(d, Fields::Terrain::TerrainKind, kind);
        });
        // Each properties record is linked to a Terrain record of the given kind. The anywhere
        // record has no such link and fits every cell on the map.
        const RecordHandle p = props(type(uint16_t(100 + kind)), 6);
        sample.db->link(s.relations.terrain2property, terrain, p);
        return p;
    };
    const RecordHandle anywhere = props(type(99), 6);
    const RecordHandle water = onTerrain(0), grass = onTerrain(2), none = onTerrain(-1);
    struct Case {
        RecordHandle properties;
        bool cells[3];
    };
    const Case cases[] = {
        {anywhere, {true, true, true}},
        {water, {true, false, false}},
        {grass, {false, true, false}},
        {none, {false, false, true}},
    };
    for (const Case& c : cases)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(s.checkTerrainForProps(c.properties, x, 0), c.cells[x]) << x;
    // x = 3 is one past the three-cell width.
    EXPECT_FALSE(s.checkTerrainForProps(anywhere, 3, 0)) << "off the map";
    EXPECT_FALSE(s.checkTerrainForProps(anywhere, 0, -1));
    s.mapMgr = nullptr;
    EXPECT_FALSE(s.checkTerrainForProps(grass, 1, 0)) << "no terrain types: every class has kind -1";
    EXPECT_TRUE(s.checkTerrainForProps(none, 1, 0));
}

} // namespace
