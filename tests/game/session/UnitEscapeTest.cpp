// Clearing the site of a new building: roads, resources and blocked persons.
#include "UnitRecords.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

using namespace Fields;

struct BuildingSite : UnitRecords {
    void SetUp() override
    {
        UnitRecords::SetUp();
        fillMap(s, 24, 24, '.');
    }
    // Every cell a road linked to all four sides.
    void paveAll()
    {
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                s.mapStore.setRoadAt({x, y}, 0xF);
    }
    std::set<std::pair<int, int>> cellsWithoutRoad()
    {
        std::set<std::pair<int, int>> out;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                if (s.mapStore.getRoadAt({x, y}) == 0)
                    out.insert({x, y});
        return out;
    }
    std::set<std::pair<int, int>> rect(int x0, int x1, int y0, int y1)
    {
        std::set<std::pair<int, int>> out;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                out.insert({x, y});
        return out;
    }

    TerrainClasses classes;
};

TEST_F(BuildingSite, roads_on_the_site_go_and_their_neighbours_lose_the_link)
{
    paveAll();
    s.escapeFromBuildingSite({10, 10}, {3, 2}, 0, 0);
    EXPECT_EQ(cellsWithoutRoad(), rect(8, 10, 9, 10));
    EXPECT_EQ(s.mapStore.getRoadAt({10, 8}), 0xF & ~8) << "north of the site: no link to the south";
    EXPECT_EQ(s.mapStore.getRoadAt({11, 9}), 0xF & ~2) << "east of the site: no link to the west";
    EXPECT_EQ(s.mapStore.getRoadAt({7, 9}), 0xF & ~4);
    EXPECT_EQ(s.mapStore.getRoadAt({9, 11}), 0xF & ~1);

    paveAll();
    s.escapeFromBuildingSite({10, 10}, {3, 2}, 0, 3);
    EXPECT_EQ(cellsWithoutRoad(), rect(7, 10, 8, 10)) << "column 11 and row 11 keep theirs";

    paveAll();
    s.escapeFromBuildingSite({1, 0}, {4, 4}, 0, 0);
    EXPECT_EQ(cellsWithoutRoad(), rect(0, 1, 0, 0)) << "cells outside the map are passed over";
}

TEST_F(BuildingSite, resources_go_and_unblocked_units_of_other_kinds_stay)
{
    const RecordHandle tree = props(9, 6, 0), man = props(45, 1, 10), hut = props(85, 2, 100);
    const RecordHandle resource = s.newUnit(ResourcePlayer, tree, Point<int>{9, 9}, 0, 0);
    const ObjectId resourceId = s.getUnitsObjectId(resource);
    const RecordHandle walker = placed(4, man, {10, 10});
    const ObjectId neighbour = s.getUnitsObjectId(placed(5, hut, {8, 10}));
    const ObjectId flagged = s.getUnitsObjectId(placed(5, man, {9, 10}));
    s.mapStore.getObject(flagged)->flags |= 0x800;
    const ObjectId gone = s.getUnitsObjectId(placed(5, man, {8, 9}));
    s.destroyUnit(gone, 0);
    ASSERT_TRUE(s.mapStore.getObject(gone)->flags & ObjectFlags::Destroyed);

    s.escapeFromBuildingSite({10, 10}, {3, 2}, 0, 0);
    EXPECT_TRUE(s.mapStore.getObject(resourceId)->flags & ObjectFlags::Destroyed);
    EXPECT_EQ(s.getMapResourceId({9, 9}), 0u) << "taken off the map";
    EXPECT_TRUE(s.mapStore.getObject(flagged)->flags & ObjectFlags::Destroyed);
    EXPECT_EQ(object(walker).x, 10) << "a person whose cell suits it stays";
    EXPECT_TRUE(s.mapStore.getObject(neighbour)->flags & ObjectFlags::Destroyed)
        << "a building carries 0x800 from its creation";
}

TEST_F(BuildingSite, a_blocked_person_moves_to_a_free_cell_and_to_the_first_search_when_the_second_fails)
{
    // Class 3 is land the person may not stand on.
    const RecordHandle man = props(45, 1, 10);
    writeField(sample.db->getRecordData(man), UnitProperties::ForbiddenMask, uint16_t(0x4000));
    s.mapStore.setTerrainAt({10, 10}, (TerrainClasses::GrassClass + 1) << TerrainBits::TypeShift);
    for (bool secondFails : {false, true}) {
        SCOPED_TRACE(secondFails ? "every cell refused by the wider search" : "free land around");
        if (secondFails)
            terrainTypeConditions[TerrainClasses::GrassClass] |= 0x2;
        const RecordHandle stranded = placed(4, man, {10, 10});
        const ObjectId id = s.getUnitsObjectId(stranded);
        Point<int> nearest{0, 0};
        ASSERT_TRUE(s.getFreePositionOnIsle(nearest, {10, 10}, {1, 1}, 0x4000, 8));
        s.escapeFromBuildingSite({10, 10}, {1, 1}, 0, 0);
        const ObjectEntry& entry = *s.mapStore.getObject(id);
        EXPECT_FALSE(entry.x == 10 && entry.y == 10);
        EXPECT_FALSE(s.mapStore.getCellFlagWord({entry.x, entry.y}) & 0x4000);
        if (secondFails) {
            EXPECT_EQ(entry.x, nearest.x);
            EXPECT_EQ(entry.y, nearest.y);
        }
        EXPECT_NE(s.mapStore.getCellValue({entry.x, entry.y}), MapStore::ListEnd);
        s.destroyUnit(id, 1);
        s.mapStore.deleteDestroyedObjects();
    }
}

} // namespace
