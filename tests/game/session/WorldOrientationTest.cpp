/*
 * Checks how GameSession::setOrientation turns a unit's movement into a direction code and an
 * animation number, and how getAverageAltitude and adjustAltitude read and write the height bits
 * of terrain words. The Orientation fixture puts one type-45 unit of player 4 on a 32 x 32 map.
 * Its move helper writes position and destination straight into the unit record, and the other
 * helpers read the result back from the record and its map object. The Altitude fixture gives
 * every cell the height x + 16 y over fixed other bits, so each expected value follows from the
 * coordinates.
 */
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct Orientation : WorldRecords {
    void SetUp() override
    {
        WorldRecords::SetUp();
        s.newMap(32, 32);
        player(4);
        walker = props(type(45), 1);
        unit = unitAt(4, walker, {5, 5});
    }
    // Writes fine coordinates straight into the record. The position is always (1000, -1000) and
    // the destination is that plus (dx, dy), so only the difference changes between calls, and (0,
    // 0) leaves the unit standing.
    void move(RecordHandle u, int dx, int dy)
    {
        auto* d = static_cast<uint8_t*>(sample.db->getRecordData(u));
        writeField(d, Fields::Units::FinePositionX, int16_t(1000));
        writeField(d, Fields::Units::FinePositionY, int16_t(-1000));
        writeField(d, Fields::Units::FineDestinationX, int16_t(1000 + dx));
        writeField(d, Fields::Units::FineDestinationY, int16_t(-1000 + dy));
    }
    uint8_t orientationOf(RecordHandle u) { return readField(s.getRecordData(u), Fields::Units::Orientation); }
    // Drops bit 31, which setOrientation flips each time it restarts an animation, so comparisons
    // see the animation number alone.
    uint32_t animationOf(RecordHandle u) { return objectOf(u)->anim[0] & 0x7FFFFFFF; }
    // Links a new Storages record to the unit; the second test shows this switches it to another
    // set of animation numbers.
    void giveStore(RecordHandle u)
    {
        sample.db->link(s.relations.unit2storage, u, sample.add(s.tables.Storages));
    }

    RecordHandle walker = 0, unit = 0;
};

TEST_F(Orientation, the_movement_vector_gives_one_of_eight_directions)
{
    struct Case {
        const char* what;
        int dx, dy;
        uint8_t code;
    };
    // A moving unit without a store gets animation 8 + code. The borders are not symmetric: (8, 1)
    // keeps the code of (128, 0) while (7, 1) takes the diagonal code of (64, 32), yet (1, 4)
    // already keeps the code of (0, 64) and only (1, 3) turns diagonal. The negative cases mirror
    // this.
    const Case cases[] = {
        {"+x", -64, 32, 5},   {"+y", 64, 32, 3},   {"+x +y", 0, 64, 4}, {"+x -y", -128, 0, 6},
        {"-x", 64, -32, 1},   {"-y", -64, -32, 7}, {"-x -y", 0, -64, 0}, {"-x +y", 128, 0, 2},
        {"(8, 1)", 8, 1, 2},  {"(7, 1)", 7, 1, 3}, {"(1, 4)", 1, 4, 4}, {"(1, 3)", 1, 3, 3},
        {"(-8, -1)", -8, -1, 6}, {"(-1, -4)", -1, -4, 0},
    };
    for (const Case& c : cases) {
        move(unit, c.dx, c.dy);
        s.setOrientation(unit);
        EXPECT_EQ(orientationOf(unit), c.code) << c.what;
        EXPECT_EQ(animationOf(unit), 8u + c.code) << c.what;
    }
}

TEST_F(Orientation, a_standing_unit_keeps_its_direction_and_a_unit_with_a_store_has_its_own_animations)
{
    auto* data = static_cast<uint8_t*>(sample.db->getRecordData(unit));
    // A known direction is stored first, so the standing unit below must keep 5 rather than get a
    // code from a zero vector.
    writeField(data, Fields::Units::Orientation, uint8_t(5));
    move(unit, 0, 0);
    s.setOrientation(unit);
    EXPECT_EQ(orientationOf(unit), 5);
    // A standing unit without a store uses base 0, so its animation number equals its code.
    EXPECT_EQ(animationOf(unit), 5u);

    giveStore(unit);
    s.setOrientation(unit);
    // With a store, standing uses base 72 and moving base 40; for the vector (0, 64) that gives 40
    // + 4 = 44.
    EXPECT_EQ(animationOf(unit), 72u + 5);
    move(unit, 0, 64);
    s.setOrientation(unit);
    EXPECT_EQ(animationOf(unit), 40u + 4);

    // An animal with a store shows the animations of a unit without one.
    const RecordHandle sheep = unitAt(4, props(type(40), 5), {9, 9});
    giveStore(sheep);
    move(sheep, 0, 64);
    s.setOrientation(sheep);
    EXPECT_EQ(animationOf(sheep), 8u + 4);
    move(sheep, 0, 0);
    s.setOrientation(sheep);
    EXPECT_EQ(animationOf(sheep), 0u + 4);
}

TEST_F(Orientation, the_same_animation_is_restarted_at_the_current_game_time)
{
    move(unit, 0, 64);
    s.gameClock->setTime(12.0);
    s.setOrientation(unit);
    const uint32_t first = objectOf(unit)->anim[0];
    EXPECT_DOUBLE_EQ(objectOf(unit)->animStart[0], 12.0);
    // Asking again for the same direction does not leave the animation alone: it is restarted and
    // stamped with the new time.
    s.gameClock->setTime(20.0);
    s.setOrientation(unit);
    EXPECT_EQ(objectOf(unit)->anim[0], first ^ 0x80000000u) << "the restart bit flips";
    EXPECT_DOUBLE_EQ(objectOf(unit)->animStart[0], 20.0);
}

TEST_F(Orientation, units_without_map_object_or_properties_are_left_alone)
{
    // Object id 0 gives a unit record with no map object, so its stored direction 6 must survive
    // the call.
    const RecordHandle ghost = sample.addUnit(s.getPlayer(4), walker, 0);
    auto* data = static_cast<uint8_t*>(sample.db->getRecordData(ghost));
    writeField(data, Fields::Units::Orientation, uint8_t(6));
    move(ghost, 0, 64);
    s.setOrientation(ghost);
    EXPECT_EQ(orientationOf(ghost), 6);
    // A null handle is passed as well; the test only needs the call to return.
    s.setOrientation(0);

    // A Units record with no properties link that borrows the first unit's object id, so any
    // animation write would show on that object.
    const RecordHandle bare = sample.add(s.tables.Units, [&](uint8_t* d) {
        writeField(d, Fields::Units::ObjectId, s.getUnitsObjectId(unit));
    });
    move(bare, 0, 64);
    const uint32_t before = objectOf(unit)->anim[0];
    s.setOrientation(bare);
    EXPECT_EQ(orientationOf(bare), 0);
    EXPECT_EQ(objectOf(unit)->anim[0], before);
}

struct Altitude : ::testing::Test {
    void SetUp() override
    {
        session.newMap(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                session.mapStore.setTerrainAt({x, y}, 0x0AB00207u | uint32_t(x + 16 * y) << TerrainBits::HeightShift);
    }
    uint32_t heightAt(int x, int y) { return terrainHeight(session.mapStore.getTerrainAt({x, y})); }

    GameSession session;
};

TEST_F(Altitude, the_mean_takes_a_margin_around_the_footprint_clipped_at_the_map)
{
    struct Case {
        Point<int> at, size;
        int32_t mean;
    };
    // The altitude of (x, y) is x + 16 y: a block's mean is that of its middle.
    const Case cases[] = {
        {{5, 5}, {1, 1}, (4 + 7) / 2 + 16 * (4 + 7) / 2},         // 4 x 4 from (4, 4)
        {{6, 6}, {3, 2}, (3 + 8) / 2 + 16 * 6},                  // 6 x 5 from (3, 4)
        {{0, 0}, {1, 1}, 1 + 16},                                // 3 x 3 at the corner
        {{15, 15}, {1, 1}, (14 + 15) * 17 / 2},                  // 2 x 2 at the far corner
        {{-10, -10}, {2, 2}, 0},                                 // wholly outside
        {{20, 3}, {1, 1}, 0},
    };
    // The footprint ends at `at` and reaches back size - 1 cells, and the mean adds one cell
    // before it and two after, clipped to the map. For (5, 5) with size (1, 1) that covers 4..7 on
    // both axes, whose true mean is 5.5 + 16 × 5.5 = 93.5, so the expected 93 shows truncation. A
    // block wholly off the map gives 0.
    for (const Case& c : cases)
        EXPECT_EQ(session.getAverageAltitude(c.at, c.size), c.mean) << c.at.x << "," << c.at.y;
}

TEST_F(Altitude, levelling_sets_the_footprint_and_one_more_row_and_column_and_keeps_the_other_bits)
{
    // One cell at (5, 5) sets heights on 5..6 in both axes: the footprint plus one more row and
    // column after it, unlike the mean's margin of one before and two after.
    session.adjustAltitude({5, 5}, {1, 1}, 200);
    for (int y = 3; y <= 8; ++y)
        for (int x = 3; x <= 8; ++x) {
            const bool inside = x >= 5 && x <= 6 && y >= 5 && y <= 6;
            EXPECT_EQ(heightAt(x, y), inside ? 200u : uint32_t(x + 16 * y)) << x << "," << y;
            EXPECT_EQ(session.mapStore.getTerrainAt({x, y}) & ~TerrainBits::HeightMask, 0x0AB00207u);
        }
    // Footprint x 14..15 plus one column would reach x = 16, which is clipped; y 0..0 plus one row
    // gives 0..1.
    session.adjustAltitude({15, 0}, {2, 1}, 9);
    EXPECT_EQ(heightAt(14, 0), 9u);
    EXPECT_EQ(heightAt(15, 1), 9u);
    EXPECT_EQ(heightAt(13, 0), 13u);
    // Reading past the width yields a word whose height bits are zero.
    EXPECT_EQ(session.mapStore.getTerrainAt({16, 0}) & TerrainBits::HeightMask, 0u) << "beyond the width";
    // The footprint -6..-5 plus one reaches only -4, so nothing on the map changes and (0, 0)
    // keeps its height 0.
    session.adjustAltitude({-5, -5}, {2, 2}, 1);
    EXPECT_EQ(heightAt(0, 0), 0u);
}

TEST_F(Altitude, levelling_with_the_mean_leaves_the_ring_around_the_block_unchanged)
{
    // The mean reads 6..10 on both axes, giving 8 + 16 × 8 = 136, while levelling writes only
    // 7..9; the ring at 6 and 10 is read but not written.
    const int32_t mean = session.getAverageAltitude({8, 8}, {2, 2});
    session.adjustAltitude({8, 8}, {2, 2}, uint8_t(mean));
    for (int y = 6; y <= 10; ++y)
        for (int x = 6; x <= 10; ++x) {
            const bool block = x >= 7 && x <= 9 && y >= 7 && y <= 9;
            EXPECT_EQ(heightAt(x, y), block ? uint32_t(mean) : uint32_t(x + 16 * y)) << x << "," << y;
        }
}

} // namespace
