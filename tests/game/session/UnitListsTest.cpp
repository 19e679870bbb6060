// Lists and counts of a player's units, products and producers, the
// laboratory and the school, and the counts and searches by map distance.
#include "UnitRecords.h"

#include <gtest/gtest.h>

#include <list>
#include <map>
#include <vector>

namespace {

using namespace Fields;

// Every test here works on a 32 by 32 map.
struct UnitLists : UnitRecords {
    void SetUp() override
    {
        UnitRecords::SetUp();
        s.mapStore.setSize(32, 32);
    }
    // Creates one CanConstruct record and links it below both unit types, via who2canConstruct
    // from the producer and what2canConstruct from the product. getProducts and getProducers walk
    // these two relations from opposite ends.
    void produces(uint16_t producer, uint16_t product)
    {
        const RecordHandle link = sample.add(s.tables.CanConstruct);
        sample.db->link(s.relations.who2canConstruct, sample.unitType(producer), link);
        sample.db->link(s.relations.what2canConstruct, sample.unitType(product), link);
    }
};

TEST_F(UnitLists, lists_append_and_leave_out_building_sites_when_asked)
{
    const RecordHandle hut = props(85, 2, 100);
    const RecordHandle a = placed(4, hut, {3, 3});
    // Passing 0 as the fourth argument of newUnit makes a building site rather than a finished
    // building.
    const RecordHandle site = s.newUnit(4, hut, Point<int>{6, 6}, 0, 0);
    const RecordHandle b = placed(4, hut, {9, 9});
    placed(5, hut, {12, 12});

    // The list starts with 77 so the test can show that results are appended. The return value
    // counts only the 3 added entries, not the list's size.
    std::vector<RecordHandle> all{77};
    EXPECT_EQ(s.getUnitsOfPlayerAndType(all, p4, hut), 3);
    EXPECT_EQ(all, (std::vector<RecordHandle>{77, a, site, b}));
    std::list<uint32_t> finished{77};
    // The same lookup also fills a std::list<uint32_t>. It leaves out the site and adds 2.
    EXPECT_EQ(s.getUnitsOfPlayerAndTypeNoBuildingSites(finished, p4, hut), 2);
    EXPECT_EQ(finished, (std::list<uint32_t>{77, a, b}));
    std::vector<RecordHandle> finishedVector;
    EXPECT_EQ(s.getUnitsOfPlayerAndTypeNoBuildingSites(finishedVector, p4, hut), 2);
    // A property handle of 0 matches no unit, so nothing is added and 0 is returned.
    EXPECT_EQ(s.getUnitsOfPlayerAndTypeNoBuildingSites(finishedVector, p4, 0), 0);
    EXPECT_EQ(s.getBuildingCount(1, 2, 3), 0);
}

TEST_F(UnitLists, products_and_producers_pair_each_party_record_with_the_link_data)
{
    const RecordHandle bread = props(15, 3, 0);
    const RecordHandle bakery = props(96, 2, 100);
    produces(96, 15);
    GameSession::ProductionList out;
    EXPECT_TRUE(s.getProducts(out, sample.unitType(96), 1));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.front().first, bread);
    // The second member is the link record's data, reached as the bakery type's first child under
    // who2canConstruct.
    EXPECT_EQ(out.front().second, sample.db->getRecordData(sample.db->firstChild(sample.unitType(96), s.relations.who2canConstruct)));
    GameSession::ProductionList producers;
    EXPECT_TRUE(s.getProducers(producers, sample.unitType(15), 1));
    ASSERT_EQ(producers.size(), 1u);
    EXPECT_EQ(producers.front().first, bakery);

    GameSession::ProductionList none;
    EXPECT_FALSE(s.getProducts(none, sample.unitType(15), 1)) << "bread produces nothing";
    // The result reports whether the list is non-empty after the call, so an entry present
    // beforehand makes it true.
    none.emplace_back(1, nullptr);
    EXPECT_TRUE(s.getProducts(none, sample.unitType(15), 1)) << "what was there counts";
}

TEST_F(UnitLists, laboratory_and_school_are_finished_ones_of_the_player)
{
    const RecordHandle lab = props(116, 2, 100), school = props(120, 2, 100);
    s.newUnit(4, lab, Point<int>{3, 3}, 0, 0); // under construction
    EXPECT_EQ(s.getPlayersLab(p4), 0u);
    const RecordHandle first = placed(4, lab, {6, 6}), second = placed(4, lab, {9, 9});
    placed(5, lab, {12, 12});
    // The site and player 5's lab are skipped. Of the two finished labs, the one created first is
    // returned.
    EXPECT_EQ(s.getPlayersLab(p4), first);
    std::list<RecordHandle> labs{5};
    // This overload appends every finished lab of the player after the existing 5.
    s.getPlayersLab(p4, labs);
    EXPECT_EQ(labs, (std::list<RecordHandle>{5, first, second}));
    EXPECT_EQ(s.getPlayersSchool(p4), 0u);
    const RecordHandle mine = placed(4, school, {15, 15});
    EXPECT_EQ(s.getPlayersSchool(p4), mine);
    // Player 0 has no school, so 0 is returned.
    EXPECT_EQ(s.getPlayersSchool(0), 0u);
}

TEST_F(UnitLists, reach_counts_and_the_nearest_unit_go_by_truncated_map_distance)
{
    const RecordHandle tower = props(121, 2, 100), man = props(45, 1, 10);
    writeField(sample.db->getRecordData(tower), UnitProperties::MaxRange, uint8_t(5));
    const RecordHandle guard = placed(4, man, {10, 10});
    // (13, 15) lies 5.83 away, which counts as 5.
    const RecordHandle near = placed(4, tower, {13, 15});
    EXPECT_TRUE(s.isInRange(guard, 121));
    // (16, 10) is exactly 6 cells from the guard, beyond range 5.
    s.moveUnitOnMap(s.getUnitsObjectId(near), {16, 10}); // 6 away
    EXPECT_FALSE(s.isInRange(guard, 121));
    const RecordHandle site = s.newUnit(5, tower, Point<int>{10, 14}, 0, 0); // another player's, 4 away
    EXPECT_FALSE(s.isInRange(guard, 121)) << "a site works for nobody";
    const RecordHandle foreign = placed(5, tower, {10, 15});
    EXPECT_TRUE(s.isInRange(guard, 121)) << "whatever its player";

    std::map<uint16_t, int> counts;
    EXPECT_EQ(s.countUnitsOfType(p4, counts, false), 0);
    // Only types already present as keys are counted, and counts add to the stored values. 121
    // goes from 10 to 11 and 45 from 0 to 1, while 99 has no unit and stays at 7. The return value
    // 2 is the number of units counted.
    counts = {{121, 10}, {45, 0}, {99, 7}};
    EXPECT_EQ(s.countUnitsOfType(p4, counts, false), 2);
    EXPECT_EQ(counts, (std::map<uint16_t, int>{{45, 1}, {99, 7}, {121, 11}}));

    // Radius 0 takes each record's own range: the tower (6 away, range 5) is
    // out, the guard (range 0) stands on the centre itself.
    std::map<uint16_t, int> inReach = {{121, 0}, {45, 0}};
    // With radius 0 each unit's own range decides. The guard sits at distance 0 and counts. The
    // tower at 6 exceeds its range of 5.
    EXPECT_EQ(s.countUnitsOfTypeInRange(p4, inReach, guard, 0, false), 1);
    EXPECT_EQ(inReach, (std::map<uint16_t, int>{{45, 1}, {121, 0}}));
    inReach = {{121, 0}};
    // An explicit radius overrides the record's range: 6 reaches the tower at distance 6, while 5
    // does not.
    EXPECT_EQ(s.countUnitsOfTypeInRange(p4, inReach, guard, 6, false), 1);
    EXPECT_EQ(s.countUnitsOfTypeInRange(p4, inReach, guard, 5, false), 0);

    std::map<uint16_t, int> all;
    // Player 5 owns the site and the finished tower, both type 121. Every type met is added, with
    // no prior keys needed. Passing true leaves the site out.
    EXPECT_EQ(s.countAllUnitsOfPlayer(p5, all, false), 2);
    EXPECT_EQ(all, (std::map<uint16_t, int>{{121, 2}}));
    all.clear();
    EXPECT_EQ(s.countAllUnitsOfPlayer(p5, all, true), 1) << "only the finished tower works";

    // With true only the finished tower at distance 5 qualifies. With false the site at distance 4
    // is nearer and wins.
    EXPECT_EQ(s.getNearestUnitOfPlayerAndType(guard, p5, 121, true), foreign);
    EXPECT_EQ(s.getNearestUnitOfPlayerAndType(guard, p5, 121, false), site);
    EXPECT_EQ(s.getNearestUnitOfPlayerAndType(guard, p5, 45, false), 0u) << "none of the type";
}

} // namespace
