// Clearing the site of a new building: roads, resources and blocked persons.
#include "UnitRecords.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace {

using namespace Fields;

// Each test runs on a 24 by 24 map. The helpers hard-code that size, and they return sets of (x,
// y) pairs so that a whole cleared area can be compared in one EXPECT_EQ.
struct BuildingSite : UnitRecords {
    void SetUp() override
    {
        UnitRecords::SetUp();
        // Runs after the base SetUp. The loops in paveAll and cellsWithoutRoad assume exactly this
        // 24 by 24 size.
        fillMap(s, 24, 24, '.');
    }
    // Every cell a road linked to all four sides.
    void paveAll()
    {
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                s.mapStore.setRoadAt({x, y}, 0xF);
    }
    // Scans every cell and keeps the ones whose road value is 0. A fully paved map therefore
    // yields exactly the cells the escape call cleared.
    std::set<std::pair<int, int>> cellsWithoutRoad()
    {
        std::set<std::pair<int, int>> out;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                if (s.mapStore.getRoadAt({x, y}) == 0)
                    out.insert({x, y});
        return out;
    }
    // Both bounds are inclusive, so rect(8, 10, 9, 10) holds x 8 to 10 and y 9 to 10, six cells.
    // The result is empty when x0 > x1 or y0 > y1.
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
    // The footprint runs from the given cell 3 columns west and 2 rows north. For {10, 10} with
    // {3, 2} that is x 10-3+1 = 8 to 10 and y 10-2+1 = 9 to 10.
    s.escapeFromBuildingSite({10, 10}, {3, 2}, 0, 0);
    EXPECT_EQ(cellsWithoutRoad(), rect(8, 10, 9, 10));
    EXPECT_EQ(s.mapStore.getRoadAt({10, 8}), 0xF & ~8) << "north of the site: no link to the south";
    EXPECT_EQ(s.mapStore.getRoadAt({11, 9}), 0xF & ~2) << "east of the site: no link to the west";
    // By the same rule as the two lines above, the west neighbour loses bit 4 and the south
    // neighbour bit 1. In each case the bit lost is the link facing the site.
    EXPECT_EQ(s.mapStore.getRoadAt({7, 9}), 0xF & ~4);
    EXPECT_EQ(s.mapStore.getRoadAt({9, 11}), 0xF & ~1);

    paveAll();
    // With 3 as the last argument, the cleared area grows by one column on the west and one row on
    // the north only: x 7 to 10, y 8 to 10.
    s.escapeFromBuildingSite({10, 10}, {3, 2}, 0, 3);
    EXPECT_EQ(cellsWithoutRoad(), rect(7, 10, 8, 10)) << "column 11 and row 11 keep theirs";

    paveAll();
    // A {4, 4} footprint ending at (1, 0) would span x -2 to 1 and y -3 to 0. Only x 0 to 1 on row
    // 0 lies on the map.
    s.escapeFromBuildingSite({1, 0}, {4, 4}, 0, 0);
    EXPECT_EQ(cellsWithoutRoad(), rect(0, 1, 0, 0)) << "cells outside the map are passed over";
}

TEST_F(BuildingSite, resources_go_and_unblocked_units_of_other_kinds_stay)
{
    const RecordHandle tree = props(9, 6, 0), man = props(45, 1, 10), hut = props(85, 2, 100);
    // The tree stands at (9, 9), inside the footprint x 8 to 10, y 9 to 10.
    const RecordHandle resource = s.newUnit(ResourcePlayer, tree, Point<int>{9, 9}, 0, 0);
    const ObjectId resourceId = s.getUnitsObjectId(resource);
    // A player 4 person on the footprint's corner cell, with no forbidden mask set.
    const RecordHandle walker = placed(4, man, {10, 10});
    // A player 5 building at (8, 10), inside the footprint. It is expected to be destroyed even
    // though nothing marks it by hand.
    const ObjectId neighbour = s.getUnitsObjectId(placed(5, hut, {8, 10}));
    const ObjectId flagged = s.getUnitsObjectId(placed(5, man, {9, 10}));
    // Bit 0x800 is set by hand on a person inside the footprint. The test then expects that person
    // to be destroyed, just like the building.
    s.mapStore.getObject(flagged)->flags |= 0x800;
    const ObjectId gone = s.getUnitsObjectId(placed(5, man, {8, 9}));
    // Destroyed before the call, so the site also holds an object already marked destroyed when
    // the escape runs.
    s.destroyUnit(gone, 0);
    ASSERT_TRUE(s.mapStore.getObject(gone)->flags & ObjectFlags::Destroyed);

    s.escapeFromBuildingSite({10, 10}, {3, 2}, 0, 0);
    EXPECT_TRUE(s.mapStore.getObject(resourceId)->flags & ObjectFlags::Destroyed);
    // A cell with no resource reports id 0.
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
    // With this mask on the person's properties, a cell of the class set on the next line is one
    // the person may not stand on.
    writeField(sample.db->getRecordData(man), UnitProperties::ForbiddenMask, uint16_t(0x4000));
    s.mapStore.setTerrainAt({10, 10}, (TerrainClasses::GrassClass + 1) << TerrainBits::TypeShift);
    for (bool secondFails : {false, true}) {
        SCOPED_TRACE(secondFails ? "every cell refused by the wider search" : "free land around");
        if (secondFails)
            terrainTypeConditions[TerrainClasses::GrassClass] |= 0x2;
        const RecordHandle stranded = placed(4, man, {10, 10});
        const ObjectId id = s.getUnitsObjectId(stranded);
        Point<int> nearest{0, 0};
        // The fallback cell is computed before the escape, with the same mask and size, so the
        // failing case can compare positions exactly.
        ASSERT_TRUE(s.getFreePositionOnIsle(nearest, {10, 10}, {1, 1}, 0x4000, 8));
        s.escapeFromBuildingSite({10, 10}, {1, 1}, 0, 0);
        const ObjectEntry& entry = *s.mapStore.getObject(id);
        EXPECT_FALSE(entry.x == 10 && entry.y == 10);
        // Wherever the person ends up, the cell's flag word must not carry the forbidden bit.
        EXPECT_FALSE(s.mapStore.getCellFlagWord({entry.x, entry.y}) & 0x4000);
        if (secondFails) {
            EXPECT_EQ(entry.x, nearest.x);
            EXPECT_EQ(entry.y, nearest.y);
        }
        // The moved object must also be entered in the list of its new cell, not only have its
        // coordinates changed.
        EXPECT_NE(s.mapStore.getCellValue({entry.x, entry.y}), MapStore::ListEnd);
        // Removing the person fully means the next iteration places a fresh one on an empty (10,
        // 10).
        s.destroyUnit(id, 1);
        s.mapStore.deleteDestroyedObjects();
    }
}

TEST_F(BuildingSite, beyond_the_footprint_people_move_and_nothing_is_destroyed)
{
    const RecordHandle tree = props(9, 6, 0), man = props(45, 1, 10), hut = props(85, 2, 100);
    writeField(sample.db->getRecordData(man), UnitProperties::ForbiddenMask, uint16_t(0x4000));
    const ObjectId nextDoor = s.getUnitsObjectId(placed(5, hut, {9, 11}));
    auto resourceAt = [&](Point<int> cell) { return s.getUnitsObjectId(s.newUnit(ResourcePlayer, tree, cell, 0, 0)); };
    // (9, 9) lies in the footprint. (11, 9) is east of it. (7, 9) lies in the column that margin 3
    // strips of roads, yet it keeps its resource.
    const ObjectId inside = resourceAt({9, 9}), outside = resourceAt({11, 9}), belowLeft = resourceAt({7, 9});
    // The body at (7, 8) lies in the road margin as well, and it is already destroyed before the
    // call.
    const ObjectId body = s.getUnitsObjectId(placed(5, man, {7, 8}));
    s.destroyUnit(body, 0);
    // Land the person may not stand on, one cell east of the footprint.
    s.mapStore.setTerrainAt({11, 10}, (TerrainClasses::GrassClass + 1) << TerrainBits::TypeShift);
    // (11, 10) is east of the footprint and of its road margin. The person there is still expected
    // to move.
    const ObjectId stranded = s.getUnitsObjectId(placed(4, man, {11, 10}));

    // These are the same arguments as the second road case, where roads vanish on x 7 to 10, y 8
    // to 10. Objects, however, are destroyed only on the footprint proper.
    s.escapeFromBuildingSite({10, 10}, {3, 2}, 0, 3);
    const auto destroyed = [&](ObjectId id) { return bool(s.mapStore.getObject(id)->flags & ObjectFlags::Destroyed); };
    EXPECT_TRUE(destroyed(inside));
    EXPECT_FALSE(destroyed(outside)) << "east of the footprint";
    EXPECT_FALSE(destroyed(belowLeft)) << "west of the footprint";
    EXPECT_FALSE(destroyed(nextDoor)) << "south of the footprint";
    // The surviving resource is still registered on its own cell.
    EXPECT_EQ(s.getMapResourceId({11, 9}), outside);
    ASSERT_NE(s.mapStore.getObject(body), nullptr) << "remains beyond the site are not taken away";
    EXPECT_NE(s.mapStore.getCellValue({7, 8}), MapStore::ListEnd);
    const ObjectEntry& moved = *s.mapStore.getObject(stranded);
    EXPECT_FALSE(moved.x == 11 && moved.y == 10) << "a blocked person beyond the site still moves";
}

TEST_F(BuildingSite, a_new_building_clears_its_own_cells_and_leaves_its_neighbours)
{
    const RecordHandle tree = props(9, 6, 0), hut = props(85, 2, 100);
    const ObjectId resource = s.getUnitsObjectId(s.newUnit(ResourcePlayer, tree, Point<int>{5, 5}, 0, 0));
    const ObjectId neighbour = s.getUnitsObjectId(placed(5, hut, {6, 6}));
    std::vector<ObjectId> standing{neighbour};
    // A finished building on the tree, then a building site right north of it.
    for (uint32_t complete : {1u, 0u}) {
        SCOPED_TRACE(complete ? "finished building" : "building site");
        // The first pass builds a finished building on the tree at (5, 5). The second builds a
        // site at (5, 4), directly north of that first building.
        const Point<int> cell{5, complete ? 5 : 4};
        // The road is laid first so the test can see that creating the building removes it.
        s.mapStore.setRoadAt(cell, 0xF);
        // No escape call is made here, so newUnit itself must clear the cell, whether complete is
        // 1 or 0.
        standing.push_back(s.getUnitsObjectId(s.newUnit(4, hut, cell, complete, 0)));
        ASSERT_NE(standing.back(), 0u);
        EXPECT_EQ(s.mapStore.getRoadAt(cell), 0);
    }
    // The tree under the first building is destroyed. The loop below expects the player 5 hut and
    // both new buildings to survive.
    EXPECT_TRUE(s.mapStore.getObject(resource)->flags & ObjectFlags::Destroyed);
    for (ObjectId id : standing)
        EXPECT_FALSE(s.mapStore.getObject(id)->flags & ObjectFlags::Destroyed) << std::hex << id;
}

TEST_F(BuildingSite, the_kind_of_a_new_building_decides_which_rows_around_it_are_cleared)
{
    const RecordHandle man = props(45, 1, 10);
    writeField(sample.db->getRecordData(man), UnitProperties::ForbiddenMask, uint16_t(0x4000));
    // Gives type 160 the supertype that the wall-piece case below relies on.
    sample.supertype(160, 1007);
    const struct {
        const char* what;
        uint16_t type, blocking;
        bool eastMoves, westMoves;
    } cases[] = {
        {"ordinary building: the row and column beyond", 85, 0, true, false},
        {"blocking bit 11: also the ones before", 86, 0x800, true, true},
        {"wall piece: its own cells only", 160, 0, false, false},
    };
    // x grows by 6 before each case, placing the buildings at 10, 16 and 22. Each case's people at
    // x ± 1 stay apart from the next case's.
    int x = 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        x += 6;
        const RecordHandle building = props(c.type, 2, 100);
        // The blocking mask goes on the building's own properties. 0 in two cases, 0x800 in the
        // other.
        writeField(sample.db->getRecordData(building), UnitProperties::ForbiddenMask, c.blocking);
        // A person on land it may not stand on at each side of the cell.
        std::vector<ObjectId> people;
        // Side 1 puts people[0] east of the building, and side -1 puts people[1] west of it.
        for (int side : {1, -1}) {
            s.mapStore.setTerrainAt({x + side, 10}, (TerrainClasses::GrassClass + 1) << TerrainBits::TypeShift);
            people.push_back(s.getUnitsObjectId(placed(4, man, {x + side, 10})));
        }
        // Placing the building is what triggers the clearing. There is no explicit escape call.
        placed(5, building, {x, 10});
        // A person has moved when its x no longer equals its starting column.
        EXPECT_EQ(s.mapStore.getObject(people[0])->x != x + 1, c.eastMoves);
        EXPECT_EQ(s.mapStore.getObject(people[1])->x != x - 1, c.westMoves);
    }
}

} // namespace
