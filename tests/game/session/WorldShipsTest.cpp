/*
 * Checks the per-isle ship counters and neighbour queries on a fixed map: a sea, a left isle
 * enclosing a twelve-cell lake that stays its own region, and a small right isle. Counters sit in
 * Isle::shipCounters at (player - 4) * 3 + category, for players 4 to 12 and categories 0 to 2.
 * Some changes clear that player's table in isleGraph.pairTables[player - 4]. Transport category
 * bits on unit records drive the counters through setTransportCategory and addFreighter and their
 * counterparts, and getUnitsTransportCategory derives and caches a unit's class.
 */
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct Ships : WorldRecords {
    void SetUp() override
    {
        WorldRecords::SetUp();
        // A sea with two isles; the left isle holds a lake of twelve cells.
        drawMap(s, {
                       "~~~~~~~~~~~~~~~~~~",
                       "~........~~~~..~~~",
                       "~.~~~~~~.~~~~..~~~",
                       "~.~~~~~~.~~~~~~~~~",
                       "~........~~~~~~~~~",
                       "~~~~~~~~~~~~~~~~~~",
                   });
        s.analyzeTerrain(0);
        sea = isleAt(s, 0, 0);
        left = isleAt(s, 1, 1);
        lake = isleAt(s, 2, 2);
        right = isleAt(s, 14, 1);
    }
    Isle* isle(uint32_t id) { return s.isleGraph.getIsle(id); }
    // Fills every pair table with 1s, so a cleared table shows as 0 in its first byte.
    void markPairTables()
    {
        for (size_t i = 0; i < IsleGraph::PairTableCount; ++i)
            s.isleGraph.pairTables[i].bytes.assign(s.isleGraph.pairTables[i].bytes.size(), 1);
    }
    bool pairTableCleared(int player) { return s.isleGraph.pairTables[player - 4].bytes.front() == 0; }

    TerrainClasses classes;
    uint32_t sea = 0, left = 0, lake = 0, right = 0;
};

TEST_F(Ships, neighbour_regions_follow_link_order_and_without_all_only_passages_count)
{
    ASSERT_EQ(s.mapStore.getRegionCount(), 4);
    std::list<int32_t> ids;
    // With all set, every neighbour of the left isle counts, in link order: sea, then lake.
    EXPECT_EQ(s.getNeighbourSeas(ids, {1, 1}, true), 2);
    EXPECT_EQ(ids, (std::list<int32_t> {int32_t(sea), int32_t(lake)}));
    ids.clear();
    EXPECT_EQ(s.getNeighbourSeas(ids, {1, 1}, false), 1) << "the lake has one neighbour only";
    EXPECT_EQ(ids, (std::list<int32_t> {int32_t(sea)}));
    ids.clear();
    // The right isle touches only the sea, so without all it is left out.
    EXPECT_EQ(s.getNeighbourSeas(ids, {0, 0}, false), 1) << "the left isle joins sea and lake";
    EXPECT_EQ(ids, (std::list<int32_t> {int32_t(left)}));

    // The list is appended to, not cleared: each failed query must return 0 and leave the 42 in
    // place.
    ids = {42};
    EXPECT_EQ(s.getNeighbourSeas(ids, {-1, 0}, true), 0);
    EXPECT_EQ(s.getNeighbourSeas(ids, {3, 6}, true), 0);
    s.mapStore.setTerrainAt({3, 0}, s.mapStore.getTerrainAt({3, 0}) | (200u << TerrainBits::IsleShift));
    EXPECT_EQ(s.getNeighbourSeas(ids, {3, 0}, true), 0) << "an isle id without node";
    EXPECT_EQ(ids, std::list<int32_t> {42});
}

TEST_F(Ships, a_ship_counter_clears_its_players_pair_table_when_it_leaves_or_reaches_zero)
{
    const Point<int> onLeft {1, 1};
    struct Step {
        bool increase;
        int16_t counter;
        bool cleared;
    };
    // A table is cleared only when an increase brings the counter to 1 or a decrease brings it to
    // 0. Rising from -1 to 0 clears nothing, and counters may go negative.
    const Step steps[] = {
        {true, 1, true}, {true, 2, false}, {false, 1, false}, {false, 0, true}, {false, -1, false}, {true, 0, false}};
    for (const Step& step : steps) {
        markPairTables();
        if (step.increase)
            s.increaseShipCount(onLeft, 6, 2);
        else
            s.decreaseShipCount(onLeft, 6, 2);
        // Player 6, category 2 sits at index (6 - 4) * 3 + 2 = 8.
        EXPECT_EQ(isle(left)->shipCounters[(6 - 4) * 3 + 2], step.counter);
        EXPECT_EQ(pairTableCleared(6), step.cleared) << step.counter;
        EXPECT_FALSE(pairTableCleared(5));
    }
    // Only the isle of the given cell is counted; the sea stays at 0.
    EXPECT_EQ(isle(sea)->shipCounters[(6 - 4) * 3 + 2], 0);
}

TEST_F(Ships, counts_outside_the_players_categories_or_the_map_are_ignored)
{
    markPairTables();
    s.increaseShipCount({1, 1}, 12, 0);
    // (12 - 4) * 3 = 24, the first counter of the last player.
    EXPECT_EQ(isle(left)->shipCounters[8 * 3], 1) << "player 12 is the last with counters";
    for (PlayerId player : {PlayerId(3), PlayerId(13), NoPlayer})
        s.increaseShipCount({1, 1}, player, 0);
    for (int32_t category : {-1, 3})
        s.increaseShipCount({1, 1}, 4, category);
    s.increaseShipCount({-1, 1}, 4, 0);
    s.increaseShipCount({1, 6}, 4, 0);
    s.mapStore.setTerrainAt({3, 0}, s.mapStore.getTerrainAt({3, 0}) | (200u << TerrainBits::IsleShift));
    s.increaseShipCount({3, 0}, 4, 0); // an isle id without node
    int total = 0;
    for (uint32_t id = 0; id < 4; ++id)
        for (int16_t counter : isle(id)->shipCounters)
            total += counter;
    // Only the first call, for player 12, counted.
    EXPECT_EQ(total, 1);
    EXPECT_FALSE(pairTableCleared(4));
}

TEST_F(Ships, transport_categories_count_a_units_ship_once_per_category)
{
    const RecordHandle owner = player(7);
    const RecordHandle ship = props(type(61), 1);
    const RecordHandle unit = unitAt(7, ship, {14, 2});
    int16_t* counters = isle(right)->shipCounters + (7 - 4) * 3;

    // Setting the same category twice counts the ship once, on the right isle where the unit
    // stands.
    s.setTransportCategory(unit, 1);
    s.setTransportCategory(unit, 1);
    EXPECT_TRUE(s.getTransportCategory(unit, 1));
    EXPECT_FALSE(s.getTransportCategory(unit, 0));
    EXPECT_EQ(readField(s.getRecordData(unit), Fields::Economy::UnitFlags), 0x10000u);
    EXPECT_EQ(counters[1], 1);
    // Resetting a category the unit does not have changes no counter.
    s.resetTransportCategory(unit, 0);
    EXPECT_EQ(counters[0], 0);

    s.setTransportCategory(unit, 2);
    // addFreighter counts the unit again in each category it has, so categories 1 and 2 both reach
    // 2.
    s.addFreighter(unit);
    EXPECT_EQ(counters[1], 2);
    EXPECT_EQ(counters[2], 2);
    // removeFreighter decrements at the cell it is given, here on the left isle, which drops to
    // -1, and not at the unit's own cell.
    s.removeFreighter(s.getRecordData(unit), {1, 1}, 7);
    EXPECT_EQ(isle(left)->shipCounters[(7 - 4) * 3 + 1], -1);
    s.resetTransportCategory(unit, 1);
    EXPECT_EQ(counters[1], 1);
    EXPECT_FALSE(s.getTransportCategory(unit, 1));

    // A unit without player has no counter; its bits still change.
    const RecordHandle stray = sample.addUnit(0, ship, s.getUnitsObjectId(unit));
    s.setTransportCategory(stray, 0);
    EXPECT_TRUE(s.getTransportCategory(stray, 0));
    EXPECT_EQ(counters[0], 0);
    // Category 5 lies outside the three categories and reads false.
    EXPECT_FALSE(s.getTransportCategory(unit, 5));
    (void)owner;
}

TEST_F(Ships, the_transport_class_comes_from_the_type_and_is_kept_in_the_properties)
{
    // Types 1009 and 1064 serve as groups: a member of 1009 gets class 0, a member of 1064 class
    // 2, a member of both 0, and a type in neither 1.
    const RecordHandle knights = type(1009), ships = type(1064);
    const RecordHandle knight = type(60), boat = type(61), both = type(62), farmer = type(48);
    member(knights, knight);
    member(ships, boat);
    member(knights, both);
    member(ships, both);
    player(4);
    struct Case {
        RecordHandle type;
        uint32_t expected;
    };
    const Case cases[] = {{knight, 0}, {boat, 2}, {both, 0}, {farmer, 1}};
    for (const Case& c : cases) {
        const RecordHandle p = props(c.type, 1, [](uint8_t* d) {
            writeField(d, Fields::UnitProperties::TransportClass, uint8_t(0xF0));
        });
        const RecordHandle unit = sample.addUnit(s.getPlayer(4), p);
        EXPECT_EQ(s.getUnitsTransportCategory(unit), c.expected);
        // The class is cached in TransportClass: bit 0 marks it known, the class goes in from bit
        // 1, and the other bits stay. For the boat, 0xF0 becomes 0xF1 | 2 << 1 = 0xF5.
        EXPECT_EQ(readField(s.getRecordData(p), Fields::UnitProperties::TransportClass), 0xF1 | c.expected << 1);
    }
    // The cache answers from then on, whatever the type says.
    const RecordHandle cached = props(knight, 1, [](uint8_t* d) {
        writeField(d, Fields::UnitProperties::TransportClass, uint8_t(1 | 2 << 1));
    });
    EXPECT_EQ(s.getUnitsTransportCategory(sample.addUnit(s.getPlayer(4), cached)), 2u);
    // A null unit handle yields class 1.
    EXPECT_EQ(s.getUnitsTransportCategory(0), 1u);
}

} // namespace
