/*
 * Tests the session's world queries against small maps and records built by hand. The queries
 * covered are clamping points into the map, the movement entry points that answer zero, finding
 * resources on a cell and changing their status or locks, putting and moving units on the map with
 * exploration, path lengths over linked waypoints, and where a unit on a footprint may land. Each
 * fixture derives from WorldRecords, so it has a bound sample session whose sixteen players
 * already have object managers. Tests add types, properties, players and units as records before
 * calling the query. Landing also installs a graphics archive with a ship footprint, plus a
 * terrain class table that is restored when the fixture is destroyed.
 */
#include "WorldTestSupport.h"
#include "fixtures/GfxGroupEntries.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(WorldMap, points_are_clamped_into_the_map_leaving_out_row_and_column_zero)
{
    GameSession session;
    session.newMap(256, 256);
    struct Case {
        Point<int> in, out;
    };
    // On a 256 x 256 map, y 300 becomes 255, and an x of 0 or below becomes 1, so row 0 and column
    // 0 are never returned. For example (256, 0) ends as (255, 1).
    const Case cases[] = {
        {{0, 300}, {1, 255}}, {{-5, 255}, {1, 255}}, {{255, 1}, {255, 1}}, {{256, 0}, {255, 1}}, {{17, 33}, {17, 33}}};
    for (const Case& c : cases) {
        Point<int> p = c.in;
        // The returned reference must be the argument itself, so a caller can use the call's
        // result in place of the point.
        EXPECT_EQ(&session.putPointIntoMap(p), &p);
        EXPECT_EQ(p, c.out) << c.in.x << "," << c.in.y;
    }
    // After resizing, the upper bound follows the new size, so (99, 99) clamps to (39, 19), the
    // last column and row of a 40 x 20 map.
    session.newMap(40, 20);
    Point<int> p {99, 99};
    EXPECT_EQ(session.putPointIntoMap(p), (Point<int> {39, 19}));
}

TEST(WorldMap, the_movement_entry_points_answer_zero_and_leave_their_point_alone)
{
    GameSession session;
    // Each overload is called on a session with no map and arbitrary arguments. Every call must
    // answer 0 and leave the point passed by reference as it was.
    Point<int> to {3, 4};
    EXPECT_EQ(session.moveUnit(1, 2, 3), 0);
    EXPECT_EQ(session.moveUnit(1, 2, 3, 4), 0);
    EXPECT_EQ(session.moveUnit(RecordHandle(0x100010), to, 1.5, 7), 0);
    EXPECT_EQ(session.moveUnitWithDestTime(1, 2, 3, 4, 5), 0);
    EXPECT_EQ(session.moveUnitWithDestTime(1, 2, 3, 4, 5, 6), 0);
    EXPECT_EQ(session.newEnterJob(1, 2, 1, 0, 0, 0.0, 0, 0), 0);
    EXPECT_EQ(to, (Point<int> {3, 4}));
}

struct MapObjects : WorldRecords {
    // A resource of player 3 at the cell whose map object points at a Units record.
    ObjectId resourceAt(Point<int> cell, RecordHandle properties)
    {
        // The id is read back from the Units record, which unitAt created and pointed the map
        // object at.
        return s.getUnitsObjectId(unitAt(ResourcePlayer, properties, cell));
    }
};

TEST_F(MapObjects, the_resource_of_a_cell_is_its_first_resource_or_animal_in_list_order)
{
    s.newMap(16, 16);
    // The building of player 5 (class 2) and the oak (class 6) share cell (4, 4). The query is
    // expected to pass over the building and answer the oak's object.
    const RecordHandle building = props(type(95), 2);
    const RecordHandle oak = props(type(36), 6);
    player(5);
    unitAt(5, building, {4, 4});
    const ObjectId resource = resourceAt({4, 4}, oak);
    EXPECT_EQ(s.getMapResourceId({4, 4}), resource);
    // An empty neighbour cell, a negative x and a y equal to the map height all answer 0.
    EXPECT_EQ(s.getMapResourceId({5, 4}), 0u);
    EXPECT_EQ(s.getMapResourceId({-1, 4}), 0u);
    EXPECT_EQ(s.getMapResourceId({4, 16}), 0u);
}

TEST_F(MapObjects, status_two_deletes_a_resources_unit_record_once_and_clears_the_marker_each_time)
{
    s.newMap(16, 16);
    const RecordHandle oak = props(type(36), 6);
    const RecordHandle tree = unitAt(ResourcePlayer, oak, {3, 3});
    const ObjectId id = s.getUnitsObjectId(tree);
    ObjectEntry* entry = s.mapStore.getObject(id);
    // Sets bits 24 and 26 of flags. Status changes are read back through the byte flags >> 24.
    entry->flags |= 0x05000000;
    entry->lastWord = 0x3F00 | 3; // every lock and amount 3
    // The Units count before the call, so the deletion of one record can be seen.
    const uint32_t units = sample.db->getRecordCount(s.tables.Units);

    // Player 6 sets status 2. The map object stays, with its handle turned back to the properties
    // record, and one Units record is gone. The flag byte is cleared and bits 4..5 of anim[1]
    // become 2. lastWord becomes 0x3F00 - 0x400 + 3 = 0x3B03, so the amount 3 survives.
    s.setResourceStatus(6, id, 2);
    EXPECT_EQ(entry->recordHandle, oak);
    EXPECT_EQ(sample.db->getRecordCount(s.tables.Units), units - 1);
    EXPECT_EQ(entry->flags >> 24, 0u);
    EXPECT_EQ((entry->anim[1] >> 4) & 3, 2u);
    EXPECT_EQ(entry->lastWord, 0x3F00u - 0x400 + 3) << "only player 6's lock";

    // A second status 2 with a fresh flag byte clears the byte again, but the Units count stays
    // one lower: nothing is deleted twice.
    entry->flags |= 0x07000000;
    s.setResourceStatus(6, id, 2);
    EXPECT_EQ(entry->flags >> 24, 0u);
    EXPECT_EQ(sample.db->getRecordCount(s.tables.Units), units - 1);

    // Status 1 puts 1 in the flag byte and in the low two bits of anim[1]. Status 0 clears both
    // again, leaving only the 2 in bits 4..5 from before.
    s.setResourceStatus(4, id, 1);
    EXPECT_EQ(entry->flags >> 24, 1u);
    EXPECT_EQ(entry->anim[1] & 3, 1u);
    s.setResourceStatus(4, id, 0);
    EXPECT_EQ(entry->flags >> 24, 0u);
    EXPECT_EQ(entry->anim[1], 2u << 4);
}

TEST_F(MapObjects, status_changes_for_unknown_objects_or_players_without_status_change_nothing)
{
    s.newMap(16, 16);
    const RecordHandle tree = unitAt(ResourcePlayer, props(type(36), 6), {3, 3});
    const ObjectId id = s.getUnitsObjectId(tree);
    ObjectEntry* entry = s.mapStore.getObject(id);
    entry->lastWord = 0xFF00;
    // A bytewise copy of the entry, compared with memcmp below, so a change to any field fails.
    const ObjectEntry before = *entry;
    const uint32_t units = sample.db->getRecordCount(s.tables.Units);
    // The resource player itself, player 12, status 7, the id after the object and id 0: none of
    // these calls may touch the entry or the Units table.
    s.setResourceStatus(3, id, 2);
    s.setResourceStatus(12, id, 2);
    s.setResourceStatus(5, id, 7);
    s.setResourceStatus(5, id + 1, 2);
    s.setResourceStatus(5, 0, 2);
    EXPECT_EQ(std::memcmp(entry, &before, sizeof before), 0);
    EXPECT_EQ(sample.db->getRecordCount(s.tables.Units), units);
}

TEST_F(MapObjects, unlocking_a_cell_clears_the_locks_of_the_listed_players_on_its_resources_and_animals)
{
    s.newMap(8, 8);
    player(4);
    player(6);
    s.playerIds.push_back(12); // no status slot: ignored
    const RecordHandle oak = props(type(36), 6);
    const RecordHandle sheep = props(type(40), 5);
    ObjectEntry* tree = objectOf(unitAt(ResourcePlayer, oak, {2, 2}));
    ObjectEntry* animal = objectOf(unitAt(AnimalPlayer, sheep, {2, 2}));
    ObjectEntry* building = objectOf(unitAt(4, props(type(95), 2), {2, 2}));
    // All three objects start from 0xFF05. The expected value 0xFF05 & ~0x500 = 0xFA05 holds on
    // the tree and the animal only, because the building is neither.
    tree->lastWord = animal->lastWord = building->lastWord = 0xFF05;
    s.unlockResourcesAt({2, 2});
    EXPECT_EQ(tree->lastWord, 0xFF05u & ~0x500u);
    EXPECT_EQ(animal->lastWord, 0xFF05u & ~0x500u);
    EXPECT_EQ(building->lastWord, 0xFF05u);
    // Cells off the map on both sides carry no assertion. The test only needs these calls to
    // return.
    s.unlockResourcesAt({-1, 2});
    s.unlockResourcesAt({2, 8});
}

TEST_F(MapObjects, a_person_put_on_or_moved_over_the_map_explores_around_its_centre)
{
    s.newMap(64, 64);
    player(5);
    // Class 1 with sight radius 2: (12, 10) is two cells from the centre and is explored, while
    // (13, 10) is three cells away and is not.
    const RecordHandle settler = props(type(45), 1, [](uint8_t* d) {
        writeField(d, Fields::UnitProperties::SightRadius, uint8_t(2));
    });
    ObjectEntry entry {};
    entry.x = 10;
    entry.y = 10;
    const ObjectId id = s.mapStore.newObject(5, entry);
    s.mapStore.getObject(id)->recordHandle = sample.addUnit(s.getPlayer(5), settler, id);
    s.setUnitOnMap(id);
    // The test does not fix which bit marks player 5's exploration. Other cells are compared with
    // the value found at the centre.
    const uint8_t bit = s.mapStore.getExplored({10, 10});
    ASSERT_NE(bit, 0);
    EXPECT_EQ(s.mapStore.getExplored({12, 10}), bit);
    EXPECT_EQ(s.mapStore.getExplored({13, 10}), 0);
    // A person is not a resource, so the cell's resource query still answers 0.
    EXPECT_EQ(s.getMapResourceId({10, 10}), 0u);

    // The move rewrites x and y, empties the list of (10, 10), starts one on (30, 31) and explores
    // around the new centre. (30, 33) lies two rows away, within radius 2.
    s.moveUnitOnMap(id, {30, 31});
    EXPECT_EQ(s.mapStore.getObject(id)->x, 30);
    EXPECT_EQ(s.mapStore.getObject(id)->y, 31);
    EXPECT_EQ(s.mapStore.getCellValue({10, 10}), MapStore::ListEnd);
    EXPECT_NE(s.mapStore.getCellValue({30, 31}), MapStore::ListEnd);
    EXPECT_EQ(s.mapStore.getExplored({30, 33}), bit);

    // A building explores nothing; unknown ids change nothing.
    ObjectEntry hut {};
    hut.x = 50;
    hut.y = 50;
    const ObjectId hutId = s.mapStore.newObject(5, hut);
    // Type 85 with class 2 is put on the map the same way as the settler, yet (50, 50) must stay
    // unexplored.
    s.mapStore.getObject(hutId)->recordHandle = sample.addUnit(s.getPlayer(5), props(type(85), 2), hutId);
    s.setUnitOnMap(hutId);
    EXPECT_EQ(s.mapStore.getExplored({50, 50}), 0);
    // 0x5FFFFFF was never created. Neither call may put anything on (1, 1).
    s.setUnitOnMap(0x5FFFFFF);
    s.moveUnitOnMap(0x5FFFFFF, {1, 1});
    EXPECT_EQ(s.mapStore.getCellValue({1, 1}), MapStore::ListEnd);
}

TEST_F(MapObjects, a_path_is_measured_in_fine_map_coordinates_up_to_the_waypoint_before_the_end)
{
    const RecordHandle assignment = sample.add(s.tables.Assignments);
    auto waypoint = [&](uint8_t x, uint8_t y) {
        const RecordHandle w = sample.add(s.tables.WayPoints, [&](uint8_t* d) {
            writeField(d, Fields::WayPoints::CellX, x);
            writeField(d, Fields::WayPoints::CellY, y);
        });
        sample.db->link(s.relations.assignment2path, assignment, w);
        return w;
    };
    // Four waypoints linked in this order to one assignment.
    const RecordHandle w0 = waypoint(10, 10), w1 = waypoint(11, 10), w2 = waypoint(12, 11), w3 = waypoint(12, 12);
    // Expected sums are built from steps of 64 and 71. Naming an end waypoint drops steps from the
    // tail: w3 leaves two, w2 one, w1 none. Starting from w1 drops the first step instead.
    EXPECT_EQ(s.getPathLength(w0, 0), 71 + 64 + 71);
    EXPECT_EQ(s.getPathLength(w0, w3), 71 + 64);
    EXPECT_EQ(s.getPathLength(w0, w2), 71);
    EXPECT_EQ(s.getPathLength(w0, w1), 0);
    EXPECT_EQ(s.getPathLength(w1, 0), 64 + 71);
    EXPECT_EQ(s.getPathLength(w0, w0), 71 + 64 + 71) << "an end before the start is never met";
    // A start handle of 0 measures nothing.
    EXPECT_EQ(s.getPathLength(0, w3), 0);
}

struct Landing : WorldRecords {
    void SetUp() override
    {
        WorldRecords::SetUp();
        // Graphics group 7 gets the ship footprint. The landing candidates in the tests lie just
        // outside columns 9..10 and rows 8..10 around an anchor at (10, 10).
        groups.addFootprint(7, "ship", 2, 3);
        s.gfxMgr = &groups.gfx;
        // The session and the map store both get the archive. TearDown clears both pointers again.
        s.mapStore.setGfxMgr(&groups.gfx);
        // The classes member was constructed with the fixture, so the class table is already
        // installed when the map is filled.
        fillMap(s, 20, 20, '~');
        player(5);
    }
    void TearDown() override
    {
        s.mapStore.setGfxMgr(nullptr);
        s.gfxMgr = nullptr;
    }

    GfxGroupArchive groups;
    // A member, so its constructor installs the test class table for the whole test and its
    // destructor puts the saved table back.
    TerrainClasses classes;
};

TEST_F(Landing, a_ship_lands_on_the_first_free_cell_beside_its_footprint)
{
    const RecordHandle ship = props(type(61), 1, [](uint8_t* d) {
        writeField(d, Fields::UnitProperties::ForbiddenMask, uint16_t(0x0900));
    });
    // Group index 7 makes the unit use the ship footprint.
    const RecordHandle unit = unitAt(5, ship, {10, 10}, 7);
    // Candidates: (11, 10), (8, 10), (11, 9), (8, 9), ...
    struct Case {
        std::vector<Point<int>> land;
        Point<int> expected;
    };
    // Each case turns only its listed cells to grass. The answer is the first land cell in
    // candidate order: with (8, 9) and (11, 9) both land, (11, 9) comes first.
    const Case cases[] = {
        {{{8, 9}}, {8, 9}},
        {{{8, 9}, {11, 9}}, {11, 9}},
        {{{8, 9}, {8, 10}}, {8, 10}},
        {{{9, 7}, {9, 11}}, {9, 11}},
        {{{10, 7}}, {10, 7}},
    };
    for (const Case& c : cases) {
        // The map is refilled with water each round, so land from an earlier case cannot carry
        // over.
        fillMap(s, 20, 20, '~');
        for (const Point<int>& cell : c.land)
            setCell(s, cell, '.');
        Point<int> out {};
        EXPECT_TRUE(s.getUnitsLandPosition(out, unit));
        EXPECT_EQ(out, c.expected);
    }
    fillMap(s, 20, 20, '~');
    setCell(s, {11, 11}, '.'); // diagonal corner: never a candidate
    Point<int> out {};
    // With no candidate on land the call fails, but still writes the unit's own cell into out.
    EXPECT_FALSE(s.getUnitsLandPosition(out, unit));
    EXPECT_EQ(out, (Point<int> {10, 10}));
}

TEST_F(Landing, a_unit_that_does_not_stand_on_the_coast_answers_its_own_cell_and_one_without_object_nothing)
{
    // The knight is placed with group index 0, not the ship's group 7. The call succeeds and
    // answers (4, 6), though that cell is water.
    const RecordHandle knight = props(type(60), 1, [](uint8_t* d) {
        writeField(d, Fields::UnitProperties::ForbiddenMask, uint16_t(0x0100));
    });
    Point<int> out {};
    EXPECT_TRUE(s.getUnitsLandPosition(out, unitAt(5, knight, {4, 6})));
    EXPECT_EQ(out, (Point<int> {4, 6})) << "even on water";

    // out is preset so the three failing calls can be seen to leave it alone. They pass handle 0,
    // a unit whose object id is 0, and a Units record with no properties linked.
    out = {3, 3};
    EXPECT_FALSE(s.getUnitsLandPosition(out, 0));
    EXPECT_FALSE(s.getUnitsLandPosition(out, sample.addUnit(s.getPlayer(5), knight, 0)));
    const RecordHandle noProperties = sample.add(s.tables.Units);
    EXPECT_FALSE(s.getUnitsLandPosition(out, noProperties));
    EXPECT_EQ(out, (Point<int> {3, 3}));
}

} // namespace
