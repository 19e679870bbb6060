/*
 * Checks how wall orientation masks are read, first from a unit and then from the map. The fixture
 * binds the sample definition, registers a "wall" gfx group, hands the gfx manager to the map and
 * calls initPlayer(4, 0) before any object exists. wallUnit links a new UnitProperties record,
 * whose name carries the mask, to a new Units record. placeWall puts such a unit on a cell as a
 * wall-piece object, created under the same 4. The tests go from the name-derived mask to the mask
 * of a cell, and then walk neighbours with getWallNeighbor and getNextWall.
 */
#include "MapTestSupport.h"
#include "fixtures/GfxGroupEntries.h"
#include "fixtures/SampleDefinitionSession.h"
#include "game/session/GameSession.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Wall pieces whose properties name carries the orientation in its tenth
// character, units, and living states, on the sample definition.
struct WallFixture : ::testing::Test {
    void SetUp() override
    {
        // ASSERT_TRUE in SetUp ends the test at once when binding fails, so no test body runs
        // against an unbound session.
        ASSERT_TRUE(sample.bind());
        groups.gfx.addGroupFromCache("wall", 0);
        map->setGfxMgr(&groups.gfx);
        // placeWall creates its objects with newObject(4, ...), so this setup must come before any
        // placement.
        map->initPlayer(4, 0);
    }

    // Each call adds fresh records, so two calls with the same name give two distinct units.
    RecordHandle wallUnit(const char* name)
    {
        RecordHandle props = sample.add(session.tables.UnitProperties,
                                        [&](uint8_t* d) { writeText(d, Fields::UnitProperties::Name, name); });
        RecordHandle unit = sample.add(session.tables.Units);
        sample.db->link(session.relations.Property2Unit, props, unit);
        return unit;
    }

    // Each call adds a new LivingStates record carrying the given id and a LivingStatesCon record
    // linked from both sides. Calling it with 3 and then with 8 therefore gives the unit both
    // states.
    void setLivingStatus(RecordHandle unit, int32_t status)
    {
        RecordHandle state =
            sample.add(session.tables.LivingStates, [&](uint8_t* d) { writeField(d, Fields::LivingStates::Id, status); });
        RecordHandle con = sample.add(session.tables.LivingStatesCon);
        sample.db->link(session.relations._unit2livingStatus, unit, con);
        sample.db->link(session.relations._livingStatus2unit, state, con);
    }

    // extraFlags is ORed onto WallPiece, for example Destroyed. The object is placed in its cell
    // only after newObject has created it.
    ObjectId placeWall(int x, int y, const char* name, uint32_t extraFlags = 0)
    {
        ObjectEntry e = entryAt(x, y);
        e.flags = ObjectFlags::WallPiece | extraFlags;
        e.recordHandle = wallUnit(name);
        const ObjectId id = map->newObject(4, e);
        map->setObject(id);
        return id;
    }

    // getCellValue gives the head of the cell's object list, and the map derives the mask from
    // that list.
    uint32_t maskAt(int x, int y) { return map->getWallOri(&session, map->getCellValue({x, y})); }

    SampleDefinitionSession sample;
    // Members are initialised in declaration order, so this reference must follow sample, whose
    // session it binds to.
    GameSession& session = *sample.session;
    GfxGroupArchive groups;
    std::unique_ptr<MapStore> map = makeMap();
};

} // namespace

TEST_F(WallFixture, orientation_comes_from_the_tenth_character_of_the_name)
{
    struct Case {
        const char* name;
        uint32_t mask;
    };
    // The tenth character is read as a hex digit in either case: "Rampart1_9" gives 9, 'B' gives
    // 11 and 'f' gives 15. "Rampart1_0xx" still gives 0, and "Short" has no tenth character, so it
    // also gives 0.
    const Case cases[] = {{"Rampart1_9", 9}, {"Rampart1_B", 11}, {"Rampart1_f", 15}, {"Rampart1_0xx", 0}, {"Short", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(session.getWallOri(wallUnit(c.name)), c.mask) << c.name;

    RecordHandle site = wallUnit("Rampart1_6");
    EXPECT_EQ(session.getWallOri(site), 6u);
    // Status 3 leaves the mask at 6. Only once status 8 is added does the unit count as a building
    // site.
    setLivingStatus(site, 3);
    EXPECT_FALSE(session.isUnitOnLivingStatus(site, 8));
    EXPECT_EQ(session.getWallOri(site), 6u);
    setLivingStatus(site, 8);
    EXPECT_TRUE(session.isUnitOnLivingStatus(site, 8));
    EXPECT_EQ(session.getWallOri(site), 0u) << "a building site has no orientation";
}

TEST_F(WallFixture, the_first_live_wall_piece_of_a_cell_gives_its_mask)
{
    // The destroyed piece comes first in the cell, so the 9 read after the second placement shows
    // that it is skipped.
    placeWall(5, 5, "Rampart1_6", ObjectFlags::Destroyed);
    EXPECT_EQ(maskAt(5, 5), 0u) << "destroyed pieces do not count";
    placeWall(5, 5, "Rampart1_9");
    EXPECT_EQ(maskAt(5, 5), 9u);

    // This entry has no WallPiece flag.
    ObjectEntry plain = entryAt(7, 7);
    map->setObject(map->newObject(4, plain));
    EXPECT_EQ(maskAt(7, 7), 0u) << "an object that is no wall piece";
    EXPECT_EQ(maskAt(8, 8), 0u) << "an empty cell";
}

TEST_F(WallFixture, neighbours_follow_the_mask_in_bit_order_and_the_next_wall_is_the_other_one)
{
    // getWallNeighbor keeps its place between calls: a start point begins a walk and nullptr
    // continues it. Mask 9 yields north, then south, then nothing.
    placeWall(10, 10, "Rampart1_9"); // north and south
    Point<int> start {10, 10}, out {};
    ASSERT_TRUE(map->getWallNeighbor(&session, out, &start));
    EXPECT_EQ(out, (Point<int> {10, 9}));
    ASSERT_TRUE(map->getWallNeighbor(&session, out, nullptr));
    EXPECT_EQ(out, (Point<int> {10, 11}));
    EXPECT_FALSE(map->getWallNeighbor(&session, out, nullptr));

    Point<int> next {};
    // Given the piece's cell and the neighbour it was entered from, getNextWall returns the other
    // connected neighbour.
    EXPECT_TRUE(map->getNextWall(&session, next, {10, 10}, {10, 9}));
    EXPECT_EQ(next, (Point<int> {10, 11}));
    EXPECT_TRUE(map->getNextWall(&session, next, {10, 10}, {10, 11}));
    EXPECT_EQ(next, (Point<int> {10, 9}));
    EXPECT_FALSE(map->getNextWall(&session, next, {10, 10}, {9, 10})) << "a cell the wall does not connect to";

    placeWall(20, 20, "Rampart1_4"); // east only: no second neighbour
    EXPECT_FALSE(map->getNextWall(&session, next, {20, 20}, {21, 20}));

    // Only the first two directions count: north and west of a four-way piece.
    placeWall(30, 30, "Rampart1_f");
    // Entering from the west yields north. Entering from the east fails, because east is not among
    // the first two directions.
    EXPECT_TRUE(map->getNextWall(&session, next, {30, 30}, {29, 30}));
    EXPECT_EQ(next, (Point<int> {30, 29}));
    EXPECT_FALSE(map->getNextWall(&session, next, {30, 30}, {31, 30}));

    // A start outside the map yields no neighbour.
    Point<int> outside {-3, 400};
    EXPECT_FALSE(map->getWallNeighbor(&session, out, &outside));
}
