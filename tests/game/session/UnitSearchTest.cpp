// Searches for units around a cell, moving units, occupations and the event queue.
#include "UnitRecords.h"

#include <gtest/gtest.h>

#include <list>
#include <vector>

namespace {

using namespace Fields;

// Adds a 32 x 32 map so placed units have cells.
struct UnitSearch : UnitRecords {
    void SetUp() override
    {
        UnitRecords::SetUp();
        s.mapStore.setSize(32, 32);
    }
    // Returned in the list's order, so EXPECT_EQ checks the order as well as the members.
    std::vector<RecordHandle> inRange(Point<int> centre, int32_t range, RecordHandle player, uint32_t filter)
    {
        std::list<RecordHandle> out;
        s.getUnitsInRange(out, centre, range, player, filter);
        return {out.begin(), out.end()};
    }
};

TEST_F(UnitSearch, the_nearest_unit_lies_strictly_below_the_maximum_and_sites_never_count)
{
    // Every candidate below shares this properties record, type 85.
    const RecordHandle hut = props(85, 2, 100);
    const RecordHandle near = placed(4, hut, {10, 13}); // distance 3
    const RecordHandle tie = placed(4, hut, {13, 10});  // also 3, met later
    // Made with flags 0, this site lies nearest of all at distance 1, yet it is never returned.
    s.newUnit(4, hut, Point<int>{10, 11}, 0, 0);        // a site at distance 1
    // Player 5's hut on the centre itself is not found, because the searches are for p4.
    placed(5, hut, {10, 10});
    EXPECT_EQ(s.findNearestUnit({10, 10}, p4, hut, 0xFFFFFFFFu), near);
    EXPECT_EQ(s.findNearestUnit({10, 10}, p4, hut, 4), near);
    EXPECT_EQ(s.findNearestUnit({10, 10}, p4, hut, 3), 0u) << "exactly at the maximum";
    // From (13, 13) both near and tie lie at distance 3, and near is returned.
    EXPECT_EQ(s.findNearestUnit({13, 13}, p4, hut, 100), near) << "equal distances: the first met";
    EXPECT_NE(tie, 0u);
    // With properties 0 nothing is found.
    EXPECT_EQ(s.findNearestUnit({10, 10}, p4, 0, 100), 0u);
}

TEST_F(UnitSearch, units_in_range_pass_the_square_the_circle_and_the_filter)
{
    const RecordHandle man = props(45, 1, 10), hut = props(85, 2, 100), deer = props(50, 5, 0);
    const RecordHandle own = placed(4, man, {10, 10});
    const RecordHandle ownHut = placed(4, hut, {12, 12});     // distance 2 (2.83)
    const RecordHandle corner = placed(4, man, {13, 13});     // distance 4 (4.24)
    const RecordHandle edge = placed(4, man, {13, 10});       // distance 3
    // Made inside ownHut rather than on a cell; it appears in no expected list below.
    const RecordHandle inside = s.newUnit(4, man, ownHut, 0, 0);
    const RecordHandle enemy = placed(5, man, {9, 9});
    const RecordHandle animal = s.newUnit(AnimalPlayer, deer, Point<int>{11, 10}, 0, 0);
    ASSERT_NE(inside, 0u);
    ASSERT_NE(animal, 0u);
    // The relation is set both ways before any search.
    s.setDiplomaticRelation(p4, p5, 2);
    s.setDiplomaticRelation(p5, p4, 2);

    using V = std::vector<RecordHandle>;
    struct Case {
        Point<int> centre;
        int32_t range;
        uint32_t filter;
        V expected;
    };
    // Distances count as the whole numbers in the comments above: ownHut, at 2.83, is found at
    // range 2, and corner, at 4.24, only from range 5 on. The off-map centre (-5, -5) with range
    // 1000 finds the same as range 5.
    const Case cases[] = {
        {{10, 10}, 0, 0x83, V{own}},
        {{10, 10}, 3, 0x83, V{own, edge, ownHut}},
        {{10, 10}, 2, 0x2 | 0x80, V{ownHut}},
        {{10, 10}, 3, 0x1 | 0x80 | 0x40, V{enemy, own, edge}},
        {{10, 10}, 3, 0x1 | 0x20, V{}},
        {{10, 10}, 3, 0x100, V{animal}},
        {{10, 10}, 5, 0x81, V{own, edge, corner}},
        {{-5, -5}, 1000, 0x81, V{own, edge, corner}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.centre.x << "," << c.centre.y << " r " << c.range << " 0x" << std::hex
                                        << c.filter);
        EXPECT_EQ(inRange(c.centre, c.range, p4, c.filter), c.expected);
    }
    // The animal player sees every unit the filter passes.
    EXPECT_EQ(inRange({10, 10}, 1, s.getPlayer(AnimalPlayer), 0x1), (V{enemy, own}));
}

TEST_F(UnitSearch, a_unit_moves_only_between_two_positions_at_two_times)
{
    const RecordHandle u = unit(p4, props(45, 1, 10));
    uint8_t* d = static_cast<uint8_t*>(sample.db->getRecordData(u));
    struct Case {
        uint32_t from, to;
        int32_t arrival, departure;
        bool moving;
    } cases[] = {
        {0x00100010, 0x00100020, 5000, 4000, true},
        {0x00100010, 0x00200010, 5000, 4000, true},
        {0x00100010, 0x00100010, 5000, 4000, false},
        {0x00100010, 0x00100020, 5000, 5000, false},
    };
    for (const Case& c : cases) {
        writeField(d, Units::FromScreenPos, c.from);
        writeField(d, Units::ToScreenPos, c.to);
        writeField(d, Units::ArrivalTime, c.arrival);
        writeField(d, Units::DepartureTime, c.departure);
        EXPECT_EQ(s.isMoving(u), c.moving) << std::hex << c.from << " " << c.to;
    }
    EXPECT_FALSE(s.isMoving(0));
}

TEST_F(UnitSearch, an_occupation_replaces_the_last_and_the_queue_empties)
{
    const RecordHandle u = unit(p4, props(45, 1, 10));
    // The second call ends the first occupation, so one record is left and it is the unit's
    // parent.
    s.occupyUnit(u, 1, 23);
    const RecordHandle second = s.occupyUnit(u, 4, 22);
    EXPECT_EQ(sample.db->getParent(u, s.relations.unitOcc2unit), second);
    EXPECT_EQ(count(s.tables.Occupations), 1u) << "the first occupation ended";
    const void* data = s.getRecordData(second);
    EXPECT_EQ(readField(data, Occupations::Class), 4);
    EXPECT_EQ(readField(data, Occupations::Kind), 22);
    // With unit 0 an occupation record is still made, but no unit is linked under it.
    const RecordHandle loose = s.occupyUnit(0, 1, 23);
    EXPECT_NE(loose, 0u);
    EXPECT_EQ(sample.db->firstChild(loose, s.relations.unitOcc2unit), 0u);

    // Player slot 1 gets an object manager only if it lacks one, so that newObject can make the
    // object.
    if (!s.mapStore.hasObjectManager(1))
        s.mapStore.initPlayer(1, 0);
    const ObjectId special = s.mapStore.newObject(1, ObjectEntry{});
    ASSERT_NE(special, 0u);
    s.mapStore.getObject(special)->x = 3;
    s.mapStore.getObject(special)->y = 3;
    // setObject puts the object into cell (3, 3)'s list, which the ASSERT confirms before the
    // events run.
    s.mapStore.setObject(special);
    ASSERT_NE(s.mapStore.getCellValue({3, 3}), MapStore::ListEnd);
    // Two events for the object, of types 2 and 1, and one for an id this test never made.
    s.eventQueue = {{special, 2}, {special, 1}, {0x10000001u, 1}};
    s.handleAllEvents();
    EXPECT_TRUE(s.eventQueue.empty());
    EXPECT_EQ(s.mapStore.getCellValue({3, 3}), MapStore::ListEnd) << "type 1 takes the object off the map";
}

} // namespace
