// Living statuses, health, hit points and the activity of buildings; the
// dwellings, flats, employers and families of settlers.
#include "UnitRecords.h"
#include "fixtures/HeardEvents.h"

#include <gtest/gtest.h>

#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Fields;

// Adds nothing to UnitRecords, whose helpers these tests use as they are; the empty derivation
// only gives the tests their own fixture name, and Settlers below is an alias of it.
struct UnitStatus : UnitRecords {};

TEST_F(UnitStatus, a_status_is_set_once_and_removing_a_missing_one_changes_nothing)
{
    const RecordHandle u = unit(p4, props(45, 1, 10));
    // The handle returned is the status connection; setting the same status again must hand back
    // this same handle instead of adding a record, which the count of 1 confirms.
    const RecordHandle con = s.setUnitsLivingStatus(u, 2);
    ASSERT_NE(con, 0u);
    EXPECT_EQ(s.setUnitsLivingStatus(u, 2), con);
    EXPECT_EQ(count(s.tables.LivingStatesCon), 1u);
    EXPECT_EQ(s.isUnitOnLivingStatus(u, 2), con);
    // A status the unit was never given answers 0, so the returned handle also serves as a yes/no
    // answer.
    EXPECT_EQ(s.isUnitOnLivingStatus(u, 3), 0u);

    // Removing a status the unit lacks answers 0 and must leave the existing connection in place.
    EXPECT_EQ(s.removeUnitsLivingStatus(u, 3), 0);
    EXPECT_EQ(count(s.tables.LivingStatesCon), 1u);
    s.removeUnitsLivingStatus(u, 2);
    EXPECT_EQ(count(s.tables.LivingStatesCon), 0u);
    EXPECT_EQ(s.isUnitOnLivingStatus(u, 2), 0u);
}

TEST_F(UnitStatus, a_status_without_its_own_record_is_never_found_and_a_unit_0_is_on_none)
{
    const RecordHandle u = unit(p4, props(45, 1, 10));
    // 5 has no record: the connection joins 6, where a test of 5 does not look.
    s.setUnitsLivingStatus(u, 5);
    // Unlike status 2 in the test above, setting 5 a second time is not seen as a repeat, so two
    // connections exist afterwards.
    s.setUnitsLivingStatus(u, 5);
    EXPECT_EQ(count(s.tables.LivingStatesCon), 2u);
    EXPECT_EQ(s.isUnitOnLivingStatus(u, 5), 0u);
    EXPECT_NE(s.isUnitOnLivingStatus(u, 6), 0u);

    // Unit 0 is accepted: a connection is still made, but with no unit as its parent, as the next
    // line checks.
    const RecordHandle loose = s.setUnitsLivingStatus(0, 8);
    EXPECT_NE(loose, 0u);
    EXPECT_EQ(sample.db->getParent(loose, s.relations._unit2livingStatus), 0u);
    // Even with that loose connection present, unit 0 counts as being on no status.
    EXPECT_EQ(s.isUnitOnLivingStatus(0, 8), 0u);
    EXPECT_EQ(s.countUnitsOnLivingStatus(8, 0), 0); // the loose connection names no unit
}

TEST_F(UnitStatus, units_on_a_status_are_listed_in_link_order_and_counted_by_type_and_supertype)
{
    // Type 45 joins supertype 1027, so the civilian units fall into the supertype tallies below
    // while the knights (type 60) do not.
    sample.supertype(45, 1027);
    const RecordHandle civilian = props(45, 1, 10), knight = props(60, 1, 10);
    const RecordHandle a = unit(p4, civilian), b = unit(p5, knight), c = unit(p4, knight), d = unit(p4, civilian);
    // Linking in the order c, a, b, d instead of creation order shows that listing follows link
    // order.
    for (RecordHandle u : {c, a, b, d})
        s.setUnitsLivingStatus(u, 3);
    s.setUnitsLivingStatus(a, 2);

    std::list<RecordHandle> all, mine;
    // Player 0 lists every unit on the status; p4 keeps only its own three, since b is p5's.
    EXPECT_TRUE(s.getUnitsOnLivingStatus(3, 0, all));
    EXPECT_EQ(all, (std::list<RecordHandle>{c, a, b, d}));
    EXPECT_TRUE(s.getUnitsOnLivingStatus(3, p4, mine));
    EXPECT_EQ(mine, (std::list<RecordHandle>{c, a, d}));
    std::list<RecordHandle> kept{a};
    // The answer is true when the list is non-empty after the call, so a list that already held a
    // handle reports true though status 4 added nothing.
    EXPECT_TRUE(s.getUnitsOnLivingStatus(4, 0, kept)); // nothing added, but not empty
    EXPECT_EQ(kept.size(), 1u);
    std::list<RecordHandle> none;
    EXPECT_FALSE(s.getUnitsOnLivingStatus(4, 0, none));

    EXPECT_EQ(s.countUnitsOnLivingStatus(3, 0), 4);
    EXPECT_EQ(s.countUnitsOnLivingStatus(3, p5), 1);
    // The map is added to, not reset: p4's units c (60), a and d (45) turn {60:10} into {45:2,
    // 60:11}, and the return is the 3 units counted.
    std::map<uint16_t, int> perType{{60, 10}};
    EXPECT_EQ(s.countUnitsOnLivingStatus(3, p4, perType), 3);
    EXPECT_EQ(perType, (std::map<uint16_t, int>{{45, 2}, {60, 11}}));
    int civilians = 1;
    // With a supertype, its members go into the separate counter and the return counts only the
    // rest: a and d raise civilians from 1 to 3, while c and b make up the 2 returned.
    EXPECT_EQ(s.countUnitsOnLivingStatus(3, 0, 1027, civilians), 2);
    EXPECT_EQ(civilians, 3);
    std::map<uint16_t, int> others;
    civilians = 0;
    // Both kinds of split at once: p4's a and d add 2 to civilians, and only c, returned as 1,
    // lands in the per-type map.
    EXPECT_EQ(s.countUnitsOnLivingStatus(3, p4, others, 1027, civilians), 1);
    EXPECT_EQ(civilians, 2);
    EXPECT_EQ(others, (std::map<uint16_t, int>{{60, 1}}));
}

TEST_F(UnitStatus, health_changes_by_percent_of_the_maximum_within_its_ceiling)
{
    IGViewEnvironment root{Rect{0, 0, 100, 100}};
    // The listener is registered under the 0x10000 mask so that each health change can be seen as
    // an event pair.
    HeardEvents& listener = *new HeardEvents(&root);
    root.listeners[&listener] = 0x10000;
    // Each case gives the maximum and current hitpoints, the change in percent of the maximum,
    // whether a booster unit exists, and the expected result.
    struct Case {
        uint16_t max, before;
        int percent;
        bool bonus;
        uint16_t after;
    } cases[] = {
        {50, 50, -100, false, 0},
        {50, 10, 200, false, 50},
        {50, 50, -1, false, 50}, // -0.5 truncates to 0
        {50, 20, 50, false, 45},
        {50, 40, 200, true, 75}, // ceiling 150 % of 50
        {0, 7, 50, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.max) + " " + std::to_string(c.before) + " " + std::to_string(c.percent));
        const RecordHandle u = unit(p4, props(45, 1, c.max), c.before);
        RecordHandle booster = 0;
        // In the bonus case a p4 unit of type 237 exists during the change, which is what lifts
        // the ceiling to 150 % of the maximum.
        if (c.bonus)
            booster = unit(p4, props(237, 1, 1, 5));
        listener.heard.clear();
        // The change is a percentage of the maximum, added and then clamped: 20 + 50 % of 50 = 45;
        // 10 + 200 % of 50 = 110 stops at 50; with the booster 40 + 100 = 140 stops at 75; a
        // maximum of 0 gives a ceiling of 0, so 7 becomes 0.
        s.changeUnitsHealth(u, c.percent);
        EXPECT_EQ(hitpoints(u), c.after);
        // Each of these changes, even one that leaves the value as it was, sends exactly one event
        // with value 0 under the listener's mask.
        EXPECT_EQ(listener.heard, (std::vector<std::pair<uint32_t, int32_t>>{{0x10000, 0}}));
        // Removing the booster keeps it from raising the ceiling in the cases that follow.
        if (booster)
            sample.db->deleteRecord(booster, 1);
    }
    listener.heard.clear();
    // Unit 0 changes nothing and sends no event.
    s.changeUnitsHealth(0, 10);
    EXPECT_TRUE(listener.heard.empty());
}

TEST_F(UnitStatus, the_destruction_rate_is_the_lost_share_and_0_without_a_maximum)
{
    const struct {
        uint16_t max, hitpoints;
        int rate;
    } cases[] = {{100, 40, 60}, {100, 100, 0}, {100, 0, 100}, {3, 1, 67}, {0, 5, 0}};
    // The rate is the lost share of the maximum in percent: 100 with 40 left lost 60; 3 with 1
    // left lost 2/3 = 66.7, reported as 67, so the share is not truncated; a maximum of 0 gives 0
    // instead of dividing.
    for (const auto& c : cases) {
        const RecordHandle u = unit(p4, props(85, 2, c.max), c.hitpoints);
        EXPECT_EQ(s.getUnitsDestructionRate(u), c.rate) << c.max << " " << c.hitpoints;
    }
    EXPECT_EQ(s.getUnitsDestructionRate(0), 0);
}

TEST_F(UnitStatus, a_building_works_with_its_workers_or_while_not_damaged)
{
    const RecordHandle mill = props(90, 2, 100), worker = props(46, 1, 10);
    // A bare UnitTypes record linked under type 90 through _employer2employee makes type 90 an
    // employer, whose activity then depends on its linked workers.
    const RecordHandle link = sample.add(s.tables.UnitTypes);
    sample.db->link(s.relations._employer2employee, sample.unitType(90), link);
    const RecordHandle staffed = unit(p4, mill, 100), empty = unit(p4, mill, 100);
    // Only staffed gets a worker, so the two otherwise equal mills differ in that link alone.
    sample.db->link(s.relations.Employer2Unit, staffed, unit(p4, worker, 10));
    EXPECT_TRUE(s.isBuildingActive(staffed, false));
    EXPECT_FALSE(s.isBuildingActive(empty, false));

    // Type 85 has no employee link, so its activity depends on damage instead: active while the
    // destruction rate stays at or below 50.
    const RecordHandle hut = props(85, 2, 100);
    const RecordHandle intact = unit(p4, hut, 50), damaged = unit(p4, hut, 49), site = unit(p4, hut, 100);
    // Status 8 makes the building inactive unless the second argument is true, as the two
    // assertions on site show.
    s.setUnitsLivingStatus(site, 8);
    EXPECT_TRUE(s.isBuildingActive(intact, false));   // rate 50 is not above 50
    EXPECT_FALSE(s.isBuildingActive(damaged, false)); // rate 51
    EXPECT_FALSE(s.isBuildingActive(site, false));
    EXPECT_TRUE(s.isBuildingActive(site, true));
    // Unit 0 is never active, even with the second argument true.
    EXPECT_FALSE(s.isBuildingActive(0, true));
}

TEST_F(UnitStatus, a_building_is_made_as_a_site_or_finished_with_its_hitpoints_and_flats)
{
    // Type 45 lives in type 85 with 3 flats, which is what the finished dwelling case adds to the
    // player's free flats.
    livesIn(45, 85, 3);
    sample.supertype(85, 1047);
    // Player 4 becomes the own player before the units are made.
    s.setMyPlayerId(4);
    const RecordHandle hut = props(85, 2, 105), store = props(90, 2, 50), person = props(45, 1, 30);
    const struct {
        const char* what;
        RecordHandle properties;
        uint32_t flags;
        uint16_t hitpoints;
        bool site;
        int completed, flats;
        uint32_t mark;
    } cases[] = {
        {"site", hut, 0, 10, true, 0, 0, 0},
        {"finished dwelling", hut, 1, 105, false, 1, 3, 0x02000000},
        {"finished store", store, 1, 50, false, 1, 0, 0},
        {"person", person, 1, 30, false, 0, 0, 0},
    };
    // Each case on a cell of its own: a new building clears the ground it stands on.
    Point<int> cell{6, 9};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cell.x += 3;
        // The counters are read before each case, so each case is checked by its own increment.
        const uint16_t completed = readField(s.getRecordData(p4), Players::CompletedBuildingCount);
        const uint16_t flats = freeFlats(p4);
        // Flags 0 make a site and 1 a finished unit, as the cases show: the site starts at 10
        // hitpoints on status 8, the finished ones at their maximum.
        const RecordHandle u = s.newUnit(4, c.properties, cell, c.flags, 0);
        ASSERT_NE(u, 0u);
        EXPECT_EQ(hitpoints(u), c.hitpoints);
        EXPECT_EQ(s.isUnitOnLivingStatus(u, 8) != 0, c.site);
        // Only finished buildings count: the dwelling and the store add 1, the site and the person
        // none.
        EXPECT_EQ(readField(s.getRecordData(p4), Players::CompletedBuildingCount), completed + c.completed);
        EXPECT_EQ(freeFlats(p4), flats + c.flats);
        // Only the top byte of the object flags is compared; of these cases only the finished
        // dwelling carries 0x02000000 there.
        EXPECT_EQ(object(u).flags & 0xFF000000u, c.mark);
    }

    // Finishing a site later takes its status and counts it.
    const RecordHandle site = s.newUnit(4, hut, Point<int>{12, 12}, 0, 0);
    const uint16_t flats = freeFlats(p4);
    // WasBuilt finishes the site: status 8 goes, its 3 flats are added and the first animation is
    // reset to 0.
    EXPECT_TRUE(s.modifyUnit(s.getUnitsObjectId(site), GameSession::WasBuilt, -1));
    EXPECT_EQ(s.isUnitOnLivingStatus(site, 8), 0u);
    EXPECT_EQ(freeFlats(p4), flats + 3);
    EXPECT_EQ(object(site).anim[0], 0u);
}

TEST_F(UnitStatus, set_hitpoints_limits_the_value_and_shows_the_buildings_state)
{
    const RecordHandle hut = props(85, 2, 100);
    // Made finished (flags 1) at its maximum of 100; the cases then run one after another on this
    // one building.
    const RecordHandle building = s.newUnit(4, hut, Point<int>{6, 6}, 1, 0);
    ASSERT_NE(building, 0u);
    const ObjectId id = s.getUnitsObjectId(building);
    ObjectEntry* entry = s.mapStore.getObject(id);
    ASSERT_NE(entry, nullptr);
    // Values are clamped to 0..100 before storing, and the first animation follows the destruction
    // rate: 40 and 49 (rates 60, 51) show 3, 10 and -5 (90, 100) show 4, while 100, 500 and 50
    // (rates 0, 0, 50) show 0.
    const struct {
        int32_t value;
        uint16_t stored;
        uint32_t animation;
    } cases[] = {{40, 40, 3}, {10, 10, 4}, {-5, 0, 4}, {100, 100, 0}, {500, 100, 0}, {50, 50, 0}, {49, 49, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The 0x100 bit is set before each case so that its clearing is seen every time.
        entry->flags |= 0x100;
        EXPECT_TRUE(s.modifyUnit(id, GameSession::SetHitpoints, c.value));
        EXPECT_EQ(hitpoints(building), c.stored);
        // The top bit of anim[0] is masked off; only the rest of the value is compared.
        EXPECT_EQ(entry->anim[0] & 0x7FFFFFFF, c.animation);
        EXPECT_EQ(entry->flags & 0x100, 0u); // no graphics: no overlay animation
    }

    // A ruin applied again keeps its animation and the time it started.
    s.modifyUnit(id, GameSession::SetHitpoints, 5);
    // 12.5 is planted as a start time that only a restart would overwrite.
    entry->animStart[0] = 12.5;
    // A second ruined value (rate 95, then 97) must not restart the ruin animation.
    s.modifyUnit(id, GameSession::SetHitpoints, 3);
    EXPECT_EQ(entry->anim[0] & 0x7FFFFFFF, 4u);
    EXPECT_EQ(entry->animStart[0], 12.5);
    // An intact building restarts its main animation.
    s.modifyUnit(id, GameSession::SetHitpoints, 100);
    entry->animStart[0] = 12.5;
    // Going from 100 to 90 (rate 10) stays intact yet restarts the main animation, overwriting the
    // planted time.
    s.modifyUnit(id, GameSession::SetHitpoints, 90);
    EXPECT_NE(entry->animStart[0], 12.5);

    // A building site keeps its look; a person only gets the value.
    s.setUnitsLivingStatus(building, 8);
    // Once on status 8 the animation stays 0, although 10 hitpoints would otherwise show the ruin.
    s.modifyUnit(id, GameSession::SetHitpoints, 10);
    EXPECT_EQ(entry->anim[0] & 0x7FFFFFFF, 0u);
    const RecordHandle person = s.newUnit(4, props(45, 1, 30), Point<int>{2, 2}, 0, 0);
    const ObjectEntry* body = s.mapStore.getObject(s.getUnitsObjectId(person));
    const uint32_t shown = body->anim[0];
    // For a person the value is only clamped to its maximum of 30, and the animation is left
    // alone.
    EXPECT_TRUE(s.modifyUnit(s.getUnitsObjectId(person), GameSession::SetHitpoints, 40));
    EXPECT_EQ(hitpoints(person), 30);
    EXPECT_EQ(body->anim[0], shown);
    EXPECT_FALSE(s.stubModifyUnit(0x7FFFFF, GameSession::SetHitpoints, 1));
}


using Settlers = UnitStatus;

TEST_F(Settlers, a_settler_without_dwelling_is_marked_and_moving_in_and_out_counts_the_flats)
{
    sample.supertype(45, 1027);
    // Type 45 is housed by type 85 with 2 flats, and being in supertype 1027 it is the kind of
    // unit that gets a family and status 2 when placed.
    livesIn(45, 85, 2);
    const RecordHandle hut = placed(4, props(85, 2, 100), {8, 8});
    const RecordHandle settler = placed(4, props(45, 1, 10), {3, 3});
    // A new settler becomes a villager: a family of its own, no dwelling yet.
    const RecordHandle f = sample.db->getParent(settler, s.relations.family2unit);
    ASSERT_NE(f, 0u);
    EXPECT_NE(s.isUnitOnLivingStatus(settler, 2), 0u);
    ASSERT_EQ(freeFlats(p4), 2); // from finishing the hut

    // Dwelling 0 for a settler who has none changes nothing; status 2 remains.
    s.setUnitsDwelling(settler, 0, true);
    EXPECT_NE(s.isUnitOnLivingStatus(settler, 2), 0u);

    // Moving in links the settler's family under the hut, drops status 2, takes one flat from the
    // player (2 to 1) and from the hut, and sets bit 0x4000 on the hut's object.
    s.setUnitsDwelling(settler, hut, true);
    EXPECT_EQ(s.isUnitOnLivingStatus(settler, 2), 0u);
    EXPECT_EQ(children(hut, s.relations.dwelling2family), std::vector<RecordHandle>{f});
    EXPECT_EQ(freeFlats(p4), 1);
    // getFreeFlats reads the hut's own room: 2 flats less the one family.
    EXPECT_EQ(s.getFreeFlats(hut), 1);
    EXPECT_NE(object(hut).flags & 0x4000, 0u);

    // Moving into the own dwelling again changes nothing.
    s.setUnitsDwelling(settler, hut, true);
    EXPECT_EQ(children(hut, s.relations.dwelling2family), std::vector<RecordHandle>{f});
    EXPECT_EQ(freeFlats(p4), 1);

    // Moving out reverses each step: family unlinked, bit cleared, flat returned, status 2 back.
    s.setUnitsDwelling(settler, 0, true);
    EXPECT_TRUE(children(hut, s.relations.dwelling2family).empty());
    EXPECT_EQ(object(hut).flags & 0x4000, 0u);
    EXPECT_EQ(freeFlats(p4), 2);
    EXPECT_NE(s.isUnitOnLivingStatus(settler, 2), 0u);
}

TEST_F(Settlers, free_flats_stay_within_16_bits_and_are_told_to_the_listeners)
{
    // The hut has 4 flats for type 45, which placing it finished adds to p4.
    livesIn(45, 85, 4);
    const RecordHandle hut = placed(4, props(85, 2, 100), {8, 8});
    ASSERT_EQ(freeFlats(p4), 4);
    IGViewEnvironment root{Rect{0, 0, 100, 100}};
    HeardEvents& listener = *new HeardEvents(&root);
    root.listeners[&listener] = 0x400000;
    // -1 leaves 3, then -5 stops at 0 instead of going below it.
    s.changeNumberOfFreeFlats(hut, -1);
    s.changeNumberOfFreeFlats(hut, -5);
    EXPECT_EQ(freeFlats(p4), 0);
    const int32_t id = int32_t(s.getUnitsObjectId(hut));
    // Both changes are told under 0x400000 with the hut's object id, including the one that
    // stopped at 0.
    EXPECT_EQ(listener.heard, (std::vector<std::pair<uint32_t, int32_t>>{{0x400000, id}, {0x400000, id}}));
    // Adding 70000 to 0 passes 16 bits and stops at 0xFFFF; getNumberOfFreeFlats reads the same
    // counter.
    s.changeNumberOfFreeFlats(hut, 70000);
    EXPECT_EQ(freeFlats(p4), 0xFFFF);
    EXPECT_EQ(s.getNumberOfFreeFlats(p4), 0xFFFF);

    // Families linked directly leave the player's counter alone, but getFreeFlats counts them
    // against the hut's 4 flats: 4 - 3 = 1.
    for (int i = 0; i < 3; ++i)
        sample.db->link(s.relations.dwelling2family, hut, family({}));
    EXPECT_EQ(s.getFreeFlats(hut), 1);
    // Type 86 has no livesIn entry, so its maximum of inhabitants is 0.
    EXPECT_EQ(s.getMaxInhabitans(unit(p4, props(86, 2, 100))), 0); // no living places
}

TEST_F(Settlers, an_employer_takes_a_worker_from_another_and_a_unit_without_one_is_marked)
{
    const RecordHandle mill = props(90, 2, 100), worker = props(46, 1, 10);
    // Here the employee link is type 46's own record under type 90, so the mills employ type 46
    // workers.
    const RecordHandle link = sample.unitType(46);
    sample.db->link(s.relations._employer2employee, sample.unitType(90), link);
    const RecordHandle first = placed(4, mill, {8, 8}), second = placed(4, mill, {14, 8});
    const RecordHandle w = placed(4, worker, {3, 3});
    // p4 becomes the own player, which the mark checked below concerns.
    s.setMyPlayerId(4);

    // A worker given no employer gets status 3.
    s.setUnitsEmployer(w, 0, true);
    EXPECT_NE(s.isUnitOnLivingStatus(w, 3), 0u);
    // Employing takes status 3 away, links the worker under first and sets bit 0x4000 on its
    // object.
    s.setUnitsEmployer(w, first, true);
    EXPECT_EQ(s.isUnitOnLivingStatus(w, 3), 0u);
    EXPECT_EQ(sample.db->getParent(w, s.relations.Employer2Unit), first);
    EXPECT_NE(object(first).flags & 0x4000, 0u);
    s.setUnitsEmployer(w, first, true); // linked once only
    EXPECT_EQ(children(first, s.relations.Employer2Unit).size(), 1u);

    // Another employer takes the worker over: first loses the link, second gains it.
    s.setUnitsEmployer(w, second, true);
    EXPECT_TRUE(children(first, s.relations.Employer2Unit).empty());
    EXPECT_EQ(children(second, s.relations.Employer2Unit), std::vector<RecordHandle>{w});
    // Left without workers, first loses 0x4000 and gains 0x02000000 in its top byte, while second
    // has the bit and no mark.
    EXPECT_EQ(object(first).flags & 0xFF004000u, 0x02000000u); // marked for the own player
    EXPECT_EQ(object(second).flags & 0xFF004000u, 0x4000u);

    // With false the worker still leaves its employer and gets status 3 back.
    s.setUnitsEmployer(w, 0, false);
    EXPECT_EQ(sample.db->getParent(w, s.relations.Employer2Unit), 0u);
    EXPECT_NE(s.isUnitOnLivingStatus(w, 3), 0u);
}

TEST_F(Settlers, the_best_dwelling_is_the_nearest_with_a_flat_that_is_neither_a_site_nor_ruined)
{
    // Each hut houses one family of type 45 in its one flat.
    livesIn(45, 85, 1);
    const RecordHandle hut = props(85, 2, 100);
    const RecordHandle far = placed(4, hut, {30, 30});
    const RecordHandle site = placed(4, hut, {5, 5});
    const RecordHandle ruin = placed(4, hut, {6, 6});
    const RecordHandle full = placed(4, hut, {7, 7});
    const RecordHandle others = placed(5, hut, {4, 4});
    // Hitpoints are written straight into the records to give each hut its rate without going
    // through modifyUnit.
    s.setUnitsLivingStatus(site, 8);
    writeField(sample.db->getRecordData(ruin), Units::Hitpoints, uint16_t(19)); // rate 81
    writeField(sample.db->getRecordData(far), Units::Hitpoints, uint16_t(20));  // rate 80
    for (RecordHandle u : {site, full, others})
        writeField(sample.db->getRecordData(u), Units::Hitpoints, uint16_t(100));
    sample.db->link(s.relations.dwelling2family, full, family({}));
    // The site (status 8) and the ruin (rate 81) are passed over, full has no flat left after its
    // one family, and others is p5's, so p4 gets far at (30, 30), the farthest, at rate 80.
    EXPECT_EQ(s.getBestDwelling(Point<int>{5, 5}, p4, sample.unitType(45)), far);
    // For p5 only others belongs to the player, so it is the answer.
    EXPECT_EQ(s.getBestDwelling(Point<int>{5, 5}, p5, sample.unitType(45)), others);
    EXPECT_EQ(s.getBestDwelling(Point<int>{5, 5}, p4, sample.unitType(46)), 0u); // lives nowhere
}

TEST_F(Settlers, marriage_moves_the_spouse_into_the_family_and_gives_it_the_spouse_type)
{
    const RecordHandle head = placed(4, props(45, 1, 10), {3, 3});
    const RecordHandle bride = placed(4, props(46, 1, 10), {4, 4});
    const RecordHandle spouse = props(73, 1, 10);
    const RecordHandle kin = placed(4, props(74, 1, 10), {4, 4});
    const RecordHandle own = family({head, kin});
    const RecordHandle other = family({bride});
    // The bride starts on status 1, which the marriage must take away.
    s.setUnitsLivingStatus(bride, 1);
    // Starting from 0x23, the head's UnitFlags become 0x13 and the bride's become 0x10.
    writeField(sample.db->getRecordData(head), Economy::UnitFlags, 0x23u);

    // marry returns the head's family, with the bride appended after its members and her former
    // family left empty.
    EXPECT_EQ(s.marry(head, bride), own);
    EXPECT_EQ(children(own, s.relations.family2unit), (std::vector<RecordHandle>{head, kin, bride}));
    EXPECT_TRUE(children(other, s.relations.family2unit).empty());
    // The bride is relinked under the spouse properties record of type 73.
    EXPECT_EQ(sample.db->getParent(bride, s.relations.Property2Unit), spouse);
    EXPECT_EQ(readField(s.getRecordData(head), Economy::UnitFlags), 0x13u);
    EXPECT_EQ(readField(s.getRecordData(bride), Economy::UnitFlags), 0x10u);
    EXPECT_EQ(s.isUnitOnLivingStatus(bride, 1), 0u);

    // Without a family of its own the partner takes the spouse out of hers.
    const RecordHandle single = placed(4, props(47, 1, 10), {5, 5});
    const RecordHandle groom = placed(4, props(48, 1, 10), {5, 5});
    const RecordHandle his = family({groom});
    // With no family for single the call returns 0, yet groom has already been taken out of his
    // family, leaving it empty.
    EXPECT_EQ(s.marry(single, groom), 0u);
    EXPECT_EQ(sample.db->getParent(groom, s.relations.family2unit), 0u);
    EXPECT_TRUE(children(his, s.relations.family2unit).empty());
    // A partner of 0 also returns 0.
    EXPECT_EQ(s.marry(0, groom), 0u);
}

TEST_F(Settlers, the_palace_and_king_are_the_oldest_of_the_player_and_none_for_animals_and_resources)
{
    const RecordHandle palace = props(82, 2, 100), king = props(44, 1, 10);
    // other is p5's palace, older is p4's first, and the second p4 palace is made later and not
    // kept.
    const RecordHandle other = unit(p5, palace);
    const RecordHandle older = unit(p4, palace);
    unit(p4, palace);
    s.setUnitsLivingStatus(older, 8); // a site still counts
    const RecordHandle k = unit(p4, king);
    // The first p4 palace is answered even on status 8; the later one is not.
    EXPECT_EQ(s.getPlayersPalace(p4), older);
    EXPECT_EQ(s.getPlayersPalace(p5), other);
    EXPECT_EQ(s.getPlayersKing(p4), k);
    // p5 has no king, so 0.
    EXPECT_EQ(s.getPlayersKing(p5), 0u);
    EXPECT_EQ(s.getPlayersPalace(0), 0u);
    ASSERT_NE(s.getPlayer(ResourcePlayer), 0u);
    // A palace given to the resource player is not answered as that player's palace.
    unit(s.getPlayer(ResourcePlayer), palace);
    EXPECT_EQ(s.getPlayersPalace(s.getPlayer(ResourcePlayer)), 0u);
}

} // namespace

namespace {

TEST_F(Settlers, a_destroyed_building_lets_its_workers_and_families_go_and_takes_its_flats)
{
    sample.supertype(45, 1027);
    // Type 85 both houses 3 flats of type 45 and, through the link below, employs type 46.
    sample.supertype(85, 1001);
    livesIn(45, 85, 3);
    sample.db->link(s.relations._employer2employee, sample.unitType(85), sample.unitType(46));
    const RecordHandle hut = placed(4, props(85, 2, 100), {8, 8});
    const RecordHandle settler = placed(4, props(45, 1, 10), {3, 3});
    const RecordHandle worker = placed(4, props(46, 1, 10), {3, 4});
    family({settler});
    s.setUnitsDwelling(settler, hut, true);
    // A family linked directly under the hut leaves the flat counter alone, so p4 still has 2 free
    // after the settler moved in.
    const RecordHandle empty = family({});
    sample.db->link(s.relations.dwelling2family, hut, empty);
    s.setUnitsEmployer(worker, hut, true);
    ASSERT_EQ(freeFlats(p4), 2);
    const uint16_t completed = readField(s.getRecordData(p4), Players::CompletedBuildingCount);

    // Destroying the hut undoes every tie: the worker is released with status 3, the settler's
    // family leaves with status 2 back, the directly linked family is unlinked, and the completed
    // count falls by 1.
    EXPECT_TRUE(s.destroyUnit(s.getUnitsObjectId(hut), 1));
    EXPECT_EQ(sample.db->getParent(worker, s.relations.Employer2Unit), 0u);
    EXPECT_NE(s.isUnitOnLivingStatus(worker, 3), 0u);
    EXPECT_NE(s.isUnitOnLivingStatus(settler, 2), 0u);
    EXPECT_EQ(sample.db->getParent(empty, s.relations.dwelling2family), 0u);
    EXPECT_EQ(freeFlats(p4), 0); // one flat back, then the hut's three gone
    EXPECT_EQ(readField(s.getRecordData(p4), Players::CompletedBuildingCount), completed - 1);
}

} // namespace

namespace {

TEST_F(Settlers, a_ruined_dwelling_sends_its_families_away_and_a_damaged_employer_lets_its_workers_go)
{
    sample.supertype(45, 1027);
    // Type 46 shares supertype 1027 with type 45, while the ship's type 47 is in 1010; of the two
    // families only the settler's is sent away below.
    sample.supertype(46, 1027);
    sample.supertype(47, 1010);
    sample.supertype(85, 1001);
    livesIn(45, 85, 3);
    livesIn(47, 85, 3);
    sample.db->link(s.relations._employer2employee, sample.unitType(85), sample.unitType(46));
    const RecordHandle hut = placed(4, props(85, 2, 100), {8, 8});
    const ObjectId id = s.getUnitsObjectId(hut);
    const RecordHandle settler = placed(4, props(45, 1, 10), {3, 3});
    const RecordHandle worker = placed(4, props(46, 1, 10), {3, 4});
    const RecordHandle ship = placed(4, props(47, 1, 10), {3, 5});
    // The ship's family is linked directly, so it takes no flat from the counter.
    const RecordHandle shipFamily = family({ship});
    s.setUnitsDwelling(settler, hut, true);
    sample.db->link(s.relations.dwelling2family, hut, shipFamily);
    s.setUnitsEmployer(worker, hut, true);
    ASSERT_EQ(freeFlats(p4), 2);

    // Damaged: the worker goes, the families stay.
    EXPECT_TRUE(s.modifyUnit(id, GameSession::SetHitpoints, 40));
    // At 40 hitpoints (rate 60) the worker is let go and gets status 3 back, while the flat
    // counter stays at 2.
    EXPECT_EQ(sample.db->getParent(worker, s.relations.Employer2Unit), 0u);
    EXPECT_NE(s.isUnitOnLivingStatus(worker, 3), 0u);
    EXPECT_NE(sample.db->getParent(sample.db->getParent(settler, s.relations.family2unit), s.relations.dwelling2family), 0u);
    EXPECT_EQ(freeFlats(p4), 2);

    // Ruined: the settler's family moves out, the ship's stays, the flats are gone.
    EXPECT_TRUE(s.modifyUnit(id, GameSession::SetHitpoints, 10));
    // At 10 (rate 90) the settler's family is unlinked and the settler gets status 2 back.
    EXPECT_EQ(sample.db->getParent(sample.db->getParent(settler, s.relations.family2unit), s.relations.dwelling2family), 0u);
    EXPECT_NE(s.isUnitOnLivingStatus(settler, 2), 0u);
    EXPECT_EQ(sample.db->getParent(shipFamily, s.relations.dwelling2family), hut);
    EXPECT_EQ(freeFlats(p4), 0); // the settler's flat back, then the hut's three gone
    // Ruined again: nothing more leaves or is counted.
    EXPECT_TRUE(s.modifyUnit(id, GameSession::SetHitpoints, 5));
    // A ruin value after a ruin does not take the 3 flats away a second time.
    EXPECT_EQ(freeFlats(p4), 0);

    // Repaired: the flats are counted free again.
    EXPECT_TRUE(s.modifyUnit(id, GameSession::SetHitpoints, 100));
    // Repair adds all 3 flats back, although the ship's family is still linked under the hut.
    EXPECT_EQ(freeFlats(p4), 3);
}

} // namespace
