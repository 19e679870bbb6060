// Moves of units, relations, leaving buildings and walls.
#include "UnitRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace {

using namespace Fields;

struct UnitMove : UnitRecords {
    void SetUp() override
    {
        UnitRecords::SetUp();
        s.mapStore.setSize(32, 32);
    }
    // Reads a 32-bit field of the unit's record. readTime below does the same for signed times in
    // milliseconds.
    uint32_t read32(RecordHandle u, const RecordField<uint32_t>& f) { return readField(s.getRecordData(u), f); }
    int32_t readTime(RecordHandle u, const RecordField<int32_t>& f) { return readField(s.getRecordData(u), f); }
};

TEST_F(UnitMove, a_move_rewrites_cells_screen_positions_and_times)
{
    const RecordHandle u = placed(4, props(45, 1, 10), {2, 2});
    const ObjectEntry& entry = object(u);
    const uint32_t before = entry.drawKey;
    // The clock must still be below 1 s, or the 7 s departure could no longer lie after the 5 s
    // arrival.
    ASSERT_LT(s.gameClock->getTime(), 1.0);
    // A departure 7 s from now is cut to before the arrival.
    EXPECT_EQ(s.moveUnit(u, {3, 4}, {3, 5}, 5.0, {0, 0}, 0, 7.0), 1);
    EXPECT_EQ(entry.x, 3);
    EXPECT_EQ(entry.y, 4);
    // ToScreenPos is taken from the target cell (3, 5). All expected values here fit a low half of
    // 16384 - 64·(x - y) and a high half of 32·(x + y) + 32: 16384 + 128 = 16512 and 8·32 + 32 =
    // 288.
    EXPECT_EQ(read32(u, Units::ToScreenPos), 16512u | (256u + 32u) << 16);
    // The start position is the object's drawKey from before the move.
    EXPECT_EQ(read32(u, Units::FromScreenPos), before);
    EXPECT_EQ(readTime(u, Units::ArrivalTime), 5000);
    // The requested departure of 7000 ms is cut to 4999, one millisecond before the 5000 ms
    // arrival.
    EXPECT_EQ(readTime(u, Units::DepartureTime), 4999);
    EXPECT_NE(entry.flags & 0x20000, 0u) << "a delay";
    const uint8_t* d = static_cast<const uint8_t*>(s.getRecordData(u));
    EXPECT_EQ(readField(d, Units::CellX), 3);
    EXPECT_EQ(readField(d, Units::CellY), 4);
    EXPECT_EQ(readField(d, Units::TargetCellX), 3);
    EXPECT_EQ(readField(d, Units::TargetCellY), 5);

    EXPECT_EQ(s.moveUnit(u, {3, 5}, {3, 5}, 9.0, {10, -4}, 0x11, 0.0), 1);
    // The offset {10, -4} is added to the halves of cell (3, 5): 16512 + 10 and 288 - 4.
    EXPECT_EQ(read32(u, Units::ToScreenPos), (16512u + 10u) | (256u + 28u) << 16);
    EXPECT_NEAR(readTime(u, Units::DepartureTime), s.gameClock->getTime() * 1000.0, 100.0) << "leaves now";
    EXPECT_EQ(entry.flags & 0x30200, 0x10200u) << "flags 1 and 0x10 set theirs, no delay";

    // Handle 0 has no map object, so the move returns 0.
    EXPECT_EQ(s.moveUnit(0, {1, 1}, {1, 1}, 1.0, {0, 0}, 0, 0.0), 0) << "no object";
}

TEST_F(UnitMove, a_crowded_target_nudges_every_unit_but_ships)
{
    // Gives type 66 the ship supertype. Ships are exempt from the nudge.
    sample.supertype(66, 1010);
    const RecordHandle man = props(45, 1, 10), ship = props(66, 1, 10);
    // A player 5 man occupies the target cell (8, 8).
    placed(5, man, {8, 8});
    const RecordHandle walker = placed(4, man, {2, 2}), boat = placed(4, ship, {2, 3});
    // The unnudged screen position of (8, 8): x - y = 0 and x + y = 16.
    const uint32_t plain = 16384u | (16u * 32u + 32u) << 16;
    for (int i = 0; i < 8; ++i) {
        s.moveUnit(walker, {3, 3}, {8, 8}, 1.0, {0, 0}, 1, 0.0);
        const uint32_t to = read32(walker, Units::ToScreenPos);
        // dx is the signed low half minus 16384. dy is the high half minus that of the plain
        // position.
        const int dx = int(int16_t(uint16_t(to))) - 16384, dy = int(to >> 16) - int(plain >> 16);
        // Each of the eight moves must shift the unit by exactly one step, either 32 sideways or
        // 16 up or down.
        EXPECT_TRUE((dx == -32 && dy == 0) || (dx == 32 && dy == 0) || (dx == 0 && dy == -16) || (dx == 0 && dy == 16))
            << dx << "," << dy;
    }
    s.moveUnit(boat, {3, 4}, {8, 8}, 1.0, {0, 0}, 1, 0.0);
    EXPECT_EQ(read32(boat, Units::ToScreenPos), plain);
    s.moveUnit(walker, {3, 3}, {9, 9}, 1.0, {0, 0}, 1, 0.0);
    // (9, 9) is empty, so x + y = 18 gives the plain position with no nudge.
    EXPECT_EQ(read32(walker, Units::ToScreenPos), 16384u | (18u * 32u + 32u) << 16) << "an empty target";
}

TEST_F(UnitMove, inactive_owners_and_missing_players_change_nothing)
{
    // The man is made inside the hut, so he has a map object but no cell on the map.
    const RecordHandle u = s.newUnit(4, props(45, 1, 10), placed(4, props(85, 2, 100), {5, 5}), 0, 0);
    s.sessionMode = 0;
    s.activePlayerMask = 0;
    const uint32_t to = read32(u, Units::ToScreenPos);
    // With session mode 0 and no active player, the move returns 0 and leaves ToScreenPos
    // untouched.
    EXPECT_EQ(s.moveUnit(u, {3, 3}, {3, 3}, 1.0, {0, 0}, 0, 0.0), 0);
    EXPECT_EQ(read32(u, Units::ToScreenPos), to);
    EXPECT_EQ(s.changeRelation(4, 5, 3), 0);
    s.activePlayerMask = 0xffff;
    // Once every player is active, the same call succeeds and the relation is stored.
    EXPECT_EQ(s.changeRelation(4, 5, 3), 1);
    EXPECT_EQ(s.getDiplomaticRelation(p4, p5), 3);
    EXPECT_EQ(s.changeRelation(4, 200, 3), 0) << "beyond the player table";
}

TEST_F(UnitMove, a_unit_climbs_onto_a_wall_and_back_into_its_tower)
{
    const RecordHandle tower = placed(4, props(121, 2, 100), {10, 10});
    const RecordHandle guard = s.newUnit(4, props(72, 1, 10), tower, 0, 0);
    const ObjectEntry& entry = object(guard);
    // Entering the wall unlinks the guard from the tower, sets flags 0x280, and places him on (12,
    // 10) in that cell's list.
    EXPECT_EQ(s.enterWall(guard, {12, 10}), 1);
    EXPECT_EQ(sample.db->getParent(guard, s.relations.Master2Unit), 0u);
    EXPECT_EQ(entry.flags & 0x280, 0x280u);
    EXPECT_EQ(entry.x, 12);
    EXPECT_NE(s.mapStore.getCellValue({12, 10}), MapStore::ListEnd);
    // Cell (12, 10) gives x - y = 2, so 16384 - 128, and x + y = 22.
    EXPECT_EQ(read32(guard, Units::ToScreenPos), (16384u - 128u) | (22u * 32u + 32u) << 16);

    // Leaving reverses every step. The guard is linked under the tower again, flags 0x280 are
    // cleared, he is back at x 10, and (12, 10) is empty.
    EXPECT_EQ(s.leaveWall(guard, tower), 1);
    EXPECT_EQ(sample.db->getParent(guard, s.relations.Master2Unit), tower);
    EXPECT_EQ(entry.flags & 0x280, 0u);
    EXPECT_EQ(entry.x, 10);
    EXPECT_EQ(s.mapStore.getCellValue({12, 10}), MapStore::ListEnd);

    // Without unit records the object still leaves the map for the building's cell.
    const ObjectId loose = s.getUnitsObjectId(placed(4, props(45, 1, 10), {20, 20}));
    // With recordHandle 0 only the object path of the wall code can run.
    s.mapStore.getObject(loose)->recordHandle = 0;
    EXPECT_EQ(s.stubLeaveWall(loose, s.getUnitsObjectId(tower)), 1);
    EXPECT_EQ(s.mapStore.getObject(loose)->x, 10);
    EXPECT_EQ(s.mapStore.getCellValue({20, 20}), MapStore::ListEnd);
    EXPECT_EQ(s.escapeUnit(loose, s.getUnitsObjectId(tower)), 1);
}

TEST_F(UnitMove, a_unit_made_inside_leaves_through_the_door_unless_its_master_has_none)
{
    const RecordHandle man = props(45, 1, 10), hut = props(85, 2, 100), tent = props(86, 2, 100);
    // This flag on the tent's properties is what makes units created inside it leave without the
    // door.
    writeField(sample.db->getRecordData(tent), UnitProperties::Flags, uint8_t(0x20));
    const RecordHandle home = placed(4, hut, {5, 5}), camp = placed(4, tent, {9, 9});
    const RecordHandle a = s.newUnit(4, man, home, 0, 0), b = s.newUnit(4, man, camp, 0, 0);
    EXPECT_EQ(readField(s.getRecordData(a), Economy::UnitFlags) & Units::UsesDoor, Units::UsesDoor);
    EXPECT_EQ(readField(s.getRecordData(b), Economy::UnitFlags) & Units::UsesDoor, 0u);
    // For each unit, the leave call returns 0 and detaches it from its master. Only the hut counts
    // a door user.
    for (auto [unit, building, users] : {std::tuple{a, home, 1}, std::tuple{b, camp, 0}}) {
        EXPECT_EQ(s.leaveUnit(unit, s.getUnitsObjectId(building), 0.0, 0, {4, 4}, 0), 0);
        EXPECT_EQ(sample.db->getParent(unit, s.relations.Master2Unit), 0u);
        EXPECT_EQ(readField(s.getRecordData(building), Units::DoorUsers), users);
    }

    // A unit of an inactive player that stands on the map already is refused with a log line.
    const RecordHandle outside = placed(4, man, {2, 2});
    // Player 4 stops being active, while the man already stands on the map.
    s.activePlayerMask &= ~(1u << 4);
    testing::internal::CaptureStderr();
    // The refusal returns 0, and the exact text, newline included, must appear on stderr.
    EXPECT_EQ(s.stubLeaveUnit(s.getUnitsObjectId(outside), s.getUnitsObjectId(home), {4, 4}, 0, 0.0, 0), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("T45 will T85 verlassen ist aber schon in map!\n"),
              std::string::npos);
}

} // namespace
