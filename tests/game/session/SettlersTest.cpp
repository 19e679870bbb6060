// Employers, villagers, the unskilled, mercenaries, satisfaction and the gods' mood.
#include "UnitRecords.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Fields;

// Checks employer choice, satisfaction, gods' mood, losing skills, mercenary choice and becoming a
// villager, on records built by hand through the UnitRecords fixture. employs links one unit type
// to the type it employs. hire links new worker units of player p4 under an employer through
// Employer2Unit. setGuardNumber writes a building's guard number. dailyEvent creates a daily-event
// record whose parent event carries a mood change. Each test sets up records, calls the session,
// and reads back relations and fields.
struct SettlerWork : UnitRecords {
    void employs(uint16_t employer, uint16_t worker)
    {
        sample.db->link(s.relations._employer2employee, sample.unitType(employer), sample.unitType(worker));
    }
    void hire(RecordHandle employer, int workers, RecordHandle workerProps)
    {
        for (int i = 0; i < workers; ++i)
            sample.db->link(s.relations.Employer2Unit, employer, unit(p4, workerProps));
    }
    void setGuardNumber(RecordHandle building, uint8_t number)
    {
        writeField(sample.db->getRecordData(building), Units::GuardNumber, number);
    }
    RecordHandle dailyEvent(int8_t effect)
    {
        const RecordHandle event = sample.add(s.tables.Events, [&](uint8_t* d) { writeField(d, Events::MoodChange, effect); });
        const RecordHandle daily = sample.add(s.tables.DailyEvents);
        sample.db->link(s.relations.event2dailyEvent, event, daily);
        return daily;
    }
};

TEST_F(SettlerWork, guarded_employers_take_workers_up_to_their_guard_number_fewest_first)
{
    employs(121, 72);
    const RecordHandle tower = props(121, 2, 100), guardProps = props(72, 1, 10);
    const RecordHandle guard = unit(p4, guardProps);
    struct Case {
        int workersA, workersB;
        uint8_t guardNumber;
        int best; // 0 none, 1 the first, 2 the second
    };
    // Fewer workers win: 3 against 2 picks the second tower. With equal counts the first tower is
    // chosen, even though the second lies nearer the query point. Towers at 6 of 6, or at 7 of 10,
    // give none.
    const Case cases[] = {{3, 3, 6, 1}, {3, 2, 6, 2}, {7, 7, 10, 0}, {6, 6, 6, 0}, {2, 6, 6, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.workersA << "/" << c.workersB << " of " << int(c.guardNumber));
        const RecordHandle a = placed(4, tower, {4, 4}), b = placed(4, tower, {20, 20});
        for (RecordHandle t : {a, b})
            setGuardNumber(t, c.guardNumber);
        hire(a, c.workersA, guardProps);
        hire(b, c.workersB, guardProps);
        const RecordHandle expected = c.best == 1 ? a : c.best == 2 ? b : 0;
        EXPECT_EQ(s.getBestEmployer({19, 19}, p4, sample.unitType(72)), expected);
        EXPECT_EQ(s.getBestEmployer(guard), expected) << "a unit without dwelling starts at (0, 0)";
        // Both towers are destroyed after each case, so the next case sees only the two it places.
        for (RecordHandle t : {a, b})
            s.destroyUnit(s.getUnitsObjectId(t), 1);
    }
}

TEST_F(SettlerWork, other_employers_are_the_nearest_without_workers_finished_and_intact)
{
    employs(100, 60);
    const RecordHandle mill = props(100, 2, 100), millerProps = props(60, 1, 10);
    const RecordHandle busy = placed(4, mill, {6, 6});
    hire(busy, 1, millerProps);
    const RecordHandle far = placed(4, mill, {30, 30});
    // With 0 as the fourth argument instead of going through placed, this mill must not be chosen,
    // although it lies nearer than far.
    const RecordHandle site = s.newUnit(4, mill, Point<int>{8, 8}, 0, 0);
    const RecordHandle damaged = placed(4, mill, {9, 9});
    writeField(sample.db->getRecordData(damaged), Units::Hitpoints, uint16_t(49)); // rate 51 > 50
    placed(5, mill, {7, 7});
    ASSERT_NE(site, 0u);
    // The busy mill has a worker, the site is unfinished, the damaged mill is too hurt, and player
    // 5's mill belongs to someone else. That leaves far, even though the others are closer.
    EXPECT_EQ(s.getBestEmployer({6, 6}, p4, sample.unitType(60)), far);
    writeField(sample.db->getRecordData(damaged), Units::Hitpoints, uint16_t(50));
    EXPECT_EQ(s.getBestEmployer({6, 6}, p4, sample.unitType(60)), damaged);
    EXPECT_EQ(s.getBestEmployer({6, 6}, p4, sample.unitType(45)), 0u) << "a type nobody employs";

    // The unit form starts at its family's dwelling.
    livesIn(60, 85, 2);
    const RecordHandle hut = placed(4, props(85, 2, 100), {31, 31});
    const RecordHandle miller = unit(p4, millerProps);
    sample.db->link(s.relations.dwelling2family, hut, family({miller}));
    EXPECT_EQ(s.getBestEmployer(miller), far);
}

TEST_F(SettlerWork, satisfaction_adds_the_daily_events_within_the_limits)
{
    writeField(sample.db->getRecordData(gameData), GameData::LowestSatisfaction, 0);
    writeField(sample.db->getRecordData(gameData), GameData::HighestSatisfaction, 100);
    sample.supertype(45, 1027);
    const RecordHandle civilian = props(45, 1, 10);
    struct Case {
        uint8_t base;
        std::vector<int8_t> unitEvents, playerEvents;
        bool computer;
        int expected;
    };
    // For a computer player the unit's events are scaled: -10 becomes -6.5, and the result is
    // truncated. The unit total is clamped to 0 to 100 before the player's events are added. So 10
    // - 20 becomes 0, and adding 15 gives 15.
    const Case cases[] = {
        {50, {-10}, {}, true, 43}, // 50 - 6.5 truncated
        {50, {-10}, {}, false, 40},
        {90, {20}, {-5}, false, 95}, // capped at 100 before the player's event
        {10, {-20}, {15}, false, 15},
        {50, {}, {}, false, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.base) << (c.computer ? " computer" : ""));
        const RecordHandle player = c.computer ? p5 : p4;
        // The same two players serve every case, so the AI flag is rewritten each time.
        writeField(sample.db->getRecordData(player), Players::PlayerFlags,
                   uint16_t(c.computer ? Players::AiPlayer : 0));
        const RecordHandle u = unit(player, civilian);
        writeField(sample.db->getRecordData(u), Units::BaseSatisfaction, c.base);
        for (int8_t e : c.unitEvents)
            sample.db->link(s.relations.unit2dailyEvent, u, dailyEvent(e));
        std::vector<RecordHandle> added;
        for (int8_t e : c.playerEvents) {
            added.push_back(dailyEvent(e));
            sample.db->link(s.relations.player2dailyEvent, player, added.back());
        }
        EXPECT_EQ(s.getUnitsSatisfaction(u), c.expected);
        // The player's daily events are deleted so they do not add to the next case. Unit events
        // stay with each new unit.
        for (RecordHandle d : added)
            sample.db->deleteRecord(d, 1);
    }
    // Type 60 was never given the supertype set for 45, so it is not a civilian and gets -1, just
    // like unit 0.
    EXPECT_EQ(s.getUnitsSatisfaction(unit(p4, props(60, 1, 10))), -1) << "no civilian";
    EXPECT_EQ(s.getUnitsSatisfaction(0), -1);
}

TEST_F(SettlerWork, gods_mood_stays_within_the_game_limits)
{
    writeField(sample.db->getRecordData(gameData), GameData::LowestGodsMood, 10);
    writeField(sample.db->getRecordData(gameData), GameData::HighestGodsMood, 200);
    writeField(sample.db->getRecordData(p4), Players::GodsMood, uint8_t(50));
    // The mood is clamped to the GameData limits: 50 + 200 gives 200, 200 - 500 gives 10, and 10 +
    // 7 gives 17. Player 0 is ignored and reads 0.
    s.changeGodsMood(p4, 200);
    EXPECT_EQ(s.getGodsMood(p4), 200);
    s.changeGodsMood(p4, -500);
    EXPECT_EQ(s.getGodsMood(p4), 10);
    s.changeGodsMood(p4, 7);
    EXPECT_EQ(s.getGodsMood(p4), 17);
    s.changeGodsMood(0, 7);
    EXPECT_EQ(s.getGodsMood(0), 0);
}

TEST_F(SettlerWork, the_unskilled_stay_unskilled_and_others_lose_their_work)
{
    employs(100, 60);
    const RecordHandle unskilled = props(179, 1, 10), miller = props(60, 1, 10);
    const RecordHandle worker = placed(4, miller, {3, 3});
    const RecordHandle mill = placed(4, props(100, 2, 100), {8, 8});
    s.setUnitsEmployer(worker, mill, true);
    // A unit already of type 179 cannot become unskilled again. An employed worker can.
    EXPECT_FALSE(s.canUnitBecomeUnskilled(unit(p4, unskilled)));
    EXPECT_TRUE(s.canUnitBecomeUnskilled(worker));

    s.letUnitBecomeUnskilled(worker);
    // The worker moves to the properties for type 179, its map object takes type 179, and its
    // employer link is dropped.
    EXPECT_EQ(sample.db->getParent(worker, s.relations.Property2Unit), unskilled);
    EXPECT_EQ(object(worker).typeId & 0xFFFF, 179u);
    EXPECT_EQ(sample.db->getParent(worker, s.relations.Employer2Unit), 0u);
    EXPECT_EQ(s.isUnitOnLivingStatus(worker, 3), 0u) << "the unskilled need no employer";
}

TEST_F(SettlerWork, a_knight_builds_the_first_mercenary_kind_it_still_lacks)
{
    const RecordHandle knightProps = props(60, 1, 10), kind69 = props(69, 1, 10), kind70 = props(70, 1, 10);
    props(71, 1, 10);
    const RecordHandle knight = unit(p4, knightProps);
    const RecordHandle info = sample.add(s.tables.KnightInfos, [](uint8_t* d) {
        // The wanted counts are 2 and 1. The troop starts with the knight and one unit of kind 69,
        // so kind 69 is still missing.
        writeField(d, KnightInfos::WantedMercenaries[0], uint16_t(2));
        writeField(d, KnightInfos::WantedMercenaries[1], uint16_t(1));
    });
    sample.db->link(s.relations.unit2knightInfo, knight, info);
    const RecordHandle troop = family({knight, unit(p4, kind69)});
    EXPECT_EQ(s.getMercenaryToBuild(knight), kind69);
    sample.db->link(s.relations.family2unit, troop, unit(p4, kind69));
    EXPECT_EQ(s.getMercenaryToBuild(knight), kind70);
    sample.db->link(s.relations.family2unit, troop, unit(p4, kind70));
    // Once both wanted counts are met, the result is 0, even though properties for kind 71 exist.
    // Unit 0 also gives 0.
    EXPECT_EQ(s.getMercenaryToBuild(knight), 0u);
    EXPECT_EQ(s.getMercenaryToBuild(0), 0u);
}

TEST_F(SettlerWork, a_villager_gets_its_own_family_and_the_statuses_of_what_it_lacks)
{
    sample.supertype(74, 1027);
    sample.supertype(75, 1027);
    employs(100, 74);
    livesIn(74, 85, 2);
    livesIn(75, 85, 2);
    const RecordHandle head = unit(p4, props(45, 1, 10)), member = unit(p4, props(74, 1, 10));
    const RecordHandle old = family({head, member});
    // The member leaves the family of head and gets its own family. Having neither employer nor
    // dwelling gives it statuses 3 and 2, and it also gets status 4.
    s.letUnitBecomeAVillager(member);
    const RecordHandle own = sample.db->getParent(member, s.relations.family2unit);
    EXPECT_NE(own, old);
    EXPECT_NE(own, 0u);
    EXPECT_EQ(children(old, s.relations.family2unit), std::vector<RecordHandle>{head});
    EXPECT_NE(s.isUnitOnLivingStatus(member, 4), 0u);
    EXPECT_NE(s.isUnitOnLivingStatus(member, 3), 0u) << "no employer";
    EXPECT_NE(s.isUnitOnLivingStatus(member, 2), 0u) << "no dwelling";

    // A head of its family keeps it; a housed one gets no status 2.
    const RecordHandle hut = placed(4, props(85, 2, 100), {5, 5});
    const RecordHandle second = unit(p4, props(75, 1, 10));
    const RecordHandle housed = family({second});
    sample.db->link(s.relations.dwelling2family, hut, housed);
    // A unit that is the only member of a housed family keeps that family. It gets status 1 and,
    // having a dwelling, no status 2.
    s.letUnitBecomeAVillager(second);
    EXPECT_EQ(sample.db->getParent(second, s.relations.family2unit), housed);
    EXPECT_NE(s.isUnitOnLivingStatus(second, 1), 0u);
    EXPECT_EQ(s.isUnitOnLivingStatus(second, 2), 0u);

    const RecordHandle house = unit(p4, props(86, 2, 100));
    // The house has class 2, so no family is made for it.
    s.letUnitBecomeAVillager(house);
    EXPECT_EQ(sample.db->getParent(house, s.relations.family2unit), 0u) << "only characters";
}

} // namespace
