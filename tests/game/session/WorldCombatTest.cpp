/*
 * Checks the session's combat queries on records built by the WorldRecords fixture: the
 * bad-occupation mask a unit's properties yield, a player's rating from analyzePlayer, the line of
 * fire, reach, attackability and the choice of an attack point. Attack sets up a 20 x 20 land map
 * with players 4 and 5 and three property records; RangedAttack repaints that map as a strip of
 * land across water. Tests of the attack point seed crtSrand, read the first crtRand draw and seed
 * again, so the expected candidate can be computed from that draw.
 */
#include "WorldTestSupport.h"
#include "fixtures/GfxGroupEntries.h"
#include "functional/random/CRandom.h"

#include <gtest/gtest.h>

namespace {

// All eight bits 20 to 27. getUnitsBadOcc sets every one of them for a building and for zeroed
// properties.
constexpr uint32_t OwnerBits = 0x0FF00000;

struct BadOccupations : WorldRecords {};

TEST_F(BadOccupations, buildings_may_stand_on_no_owned_cell_and_persons_on_their_own_and_their_friends)
{
    const RecordHandle p4 = player(4), p5 = player(5), p6 = player(6);
    // Player 4 holds relation 2 with player 5 and relation 3 with player 6.
    s.setDiplomaticRelation(p4, p5, 2);
    s.setDiplomaticRelation(p4, p6, 3);
    // Returns a writer that stores m as ForbiddenMask, so each unit below differs only in its type
    // and its mask.
    auto mask = [](uint16_t m) { return [m](uint8_t* d) { writeField(d, Fields::UnitProperties::ForbiddenMask, m); }; };
    const RecordHandle fighters = type(1010), guard = type(72), farmer = type(48);
    member(fighters, guard);
    const RecordHandle house = sample.addUnit(p4, props(type(85), 2, mask(0x0005)));
    const RecordHandle calm = sample.addUnit(p4, props(farmer, 1, mask(0x0105)));
    const RecordHandle civilian = sample.addUnit(p4, props(farmer, 1, mask(0x0185)));
    const RecordHandle fighter = sample.addUnit(p4, props(guard, 1, mask(0x0185)));
    // A building keeps its mask and gets every owner bit. A farmer with 0x0105 keeps it unchanged.
    // With 0x0185 the low part drops to 0x0105 and the high byte is filled: 0xFC for the farmer,
    // 0xFE for the guard, which the fighters group 1010 holds.
    EXPECT_EQ(s.getUnitsBadOcc(house), 0x0005u | OwnerBits);
    EXPECT_EQ(s.getUnitsBadOcc(calm), 0x0105u);
    EXPECT_EQ(s.getUnitsBadOcc(civilian), 0x0105u | 0xFCu << 20);
    EXPECT_EQ(s.getUnitsBadOcc(fighter), 0x0105u | 0xFEu << 20);
    // As for zeroed properties.
    EXPECT_EQ(s.getUnitsBadOcc(0), OwnerBits);
    EXPECT_EQ(s.getUnitsBadOcc(sample.add(s.tables.Units)), OwnerBits);
}

TEST_F(BadOccupations, a_players_rating_adds_counts_tech_level_and_three_times_its_fighters_values)
{
    const RecordHandle p = player(4);
    auto* data = static_cast<uint8_t*>(sample.db->getRecordData(p));
    writeField(data, Fields::Players::CharacterCount, uint16_t(10));
    writeField(data, Fields::Players::CompletedBuildingCount, uint16_t(3));
    // The 10 characters and 3 completed buildings are part of the 2013; the rest comes from the
    // other fields of the player record as the fixture writes them.
    EXPECT_DOUBLE_EQ(s.analyzePlayer(p), 2013.0);

    const RecordHandle fighters = type(1010), archer = type(76), gate = type(176), gates = type(1032);
    member(fighters, archer);
    member(fighters, gate);
    member(gates, gate);
    sample.addUnit(p, props(archer, 1, [](uint8_t* d) {
        writeField(d, Fields::UnitProperties::Attack, uint16_t(4));
        writeField(d, Fields::UnitProperties::Defence, uint16_t(7));
        writeField(d, Fields::UnitProperties::TradeValue, 2.5);
    }));
    // One archer of the fighters group with trade value 2.5 raises the rating by 6.
    EXPECT_DOUBLE_EQ(s.analyzePlayer(p), 2019.0);
    sample.addUnit(p, props(archer, 1)); // trade value 0: counts nothing
    EXPECT_DOUBLE_EQ(s.analyzePlayer(p), 2019.0);
    // The gate belongs to both the fighters group and the gates group; one gate unit adds 15.
    sample.addUnit(p, props(gate, 2));
    EXPECT_DOUBLE_EQ(s.analyzePlayer(p), 2019.0 + 15.0);
    sample.addUnit(player(5), props(archer, 2)); // another player's
    EXPECT_DOUBLE_EQ(s.analyzePlayer(p), 2034.0);
}

struct Attack : WorldRecords {
    // Every Attack test starts on an analysed 20 x 20 land map with players 4 and 5 present. The
    // archer has minimum range 2 and maximum range 6, the guard sets no range, and the knight
    // writes no fields.
    void SetUp() override
    {
        WorldRecords::SetUp();
        fillMap(s, 20, 20, '.');
        s.analyzeTerrain(0);
        player(4);
        player(5);
        archer = props(type(76), 1, [](uint8_t* d) {
            writeField(d, Fields::UnitProperties::ForbiddenMask, uint16_t(0x100));
            writeField(d, Fields::UnitProperties::MinRange, uint8_t(2));
            writeField(d, Fields::UnitProperties::MaxRange, uint8_t(6));
        });
        guard = props(type(72), 1, [](uint8_t* d) {
            writeField(d, Fields::UnitProperties::ForbiddenMask, uint16_t(0x100));
        });
        knight = props(type(60), 1);
    }
    // An object of player 6 with the cell-flag bits on the cell.
    ObjectId blocker(Point<int> cell, uint32_t cellFlags)
    {
        ObjectEntry entry {};
        entry.x = uint16_t(cell.x);
        entry.y = uint16_t(cell.y);
        entry.cellFlagBits = cellFlags;
        // newObject(6, ...) makes player 6 the owner. setObject then puts the cell-flag bits on
        // the cell, and resetObject takes them off again.
        const ObjectId id = s.mapStore.newObject(6, entry);
        s.mapStore.setObject(id);
        return id;
    }
    // The attack point with the generator seeded, and the index the seed draws.
    bool attackPoint(Point<int>& out, RecordHandle target, RecordHandle attacker, uint32_t seed, int& drawn)
    {
        // Seeding, drawing and seeding again yields the value of the first draw getAttackPoint
        // makes after the same seed, so each test can compute which candidate is picked.
        crtSrand(seed);
        drawn = crtRand();
        crtSrand(seed);
        return s.getAttackPoint(out, target, attacker);
    }

    TerrainClasses classes;
    RecordHandle archer = 0, guard = 0, knight = 0;
};

TEST_F(Attack, the_line_of_fire_tests_the_cells_between_the_end_points_only)
{
    struct Case {
        Point<int> from, to, blocked;
        uint32_t bits;
        bool free;
    };
    // Walking from (0, 0) to (4, 2) tests (1, 0), (2, 1) and (3, 1). The reverse walk from (4, 2)
    // is blocked at (1, 1). The end points and (2, 0) beside the line never block. Bits 0x08 and
    // 0x80 block; 0x10 does not.
    const Case cases[] = {
        {{0, 0}, {4, 2}, {1, 0}, 0x08, false}, {{0, 0}, {4, 2}, {2, 1}, 0x08, false},
        {{0, 0}, {4, 2}, {3, 1}, 0x08, false}, {{0, 0}, {4, 2}, {2, 0}, 0x08, true},
        {{0, 0}, {4, 2}, {4, 2}, 0x08, true},  {{0, 0}, {4, 2}, {0, 0}, 0x08, true},
        {{0, 0}, {2, 2}, {1, 1}, 0x08, false}, {{0, 0}, {2, 2}, {1, 0}, 0x08, true},
        {{4, 2}, {0, 0}, {1, 1}, 0x08, false}, {{5, 5}, {6, 6}, {6, 6}, 0x08, true},
        {{0, 0}, {4, 2}, {2, 1}, 0x80, false}, // owned by player 6
        {{0, 0}, {4, 2}, {2, 1}, 0x10, true},
    };
    for (const Case& c : cases) {
        const ObjectId id = blocker(c.blocked, c.bits);
        EXPECT_EQ(s.isLineOfFireFree(c.from, c.to), c.free)
            << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y << " over " << c.blocked.x << ","
            << c.blocked.y;
        // Each blocker is removed again, so the cases do not pile up on the map.
        s.mapStore.resetObject(id);
    }
    // A point against itself tests no cell and is free. Walks that leave the 20 x 20 map are
    // blocked. (0, 0) to (-1, -1) is free because adjacent end points leave no cell between them
    // to test.
    EXPECT_TRUE(s.isLineOfFireFree({3, 3}, {3, 3}));
    EXPECT_FALSE(s.isLineOfFireFree({1, 1}, {-3, 1})) << "the walk leaves the map";
    EXPECT_FALSE(s.isLineOfFireFree({18, 18}, {25, 19}));
    EXPECT_TRUE(s.isLineOfFireFree({0, 0}, {-1, -1})) << "neighbours test no cell";
}

TEST_F(Attack, a_ranged_attacker_reaches_from_its_minimum_to_its_maximum_range)
{
    const RecordHandle target = unitAt(5, knight, {10, 10});
    const RecordHandle shooter = unitAt(4, archer, {0, 0});
    struct Case {
        Point<int> from;
        bool reach;
    };
    // The cases fit a round reach from 2 to 6. (14, 14) lies 4² + 4² = 32 ≤ 36 from (10, 10) and
    // reaches; (15, 15) lies 50 > 36 away and does not. The centre, at distance 0, is below the
    // minimum.
    const Case cases[] = {{{11, 10}, false}, {{12, 10}, true},  {{16, 10}, true}, {{17, 10}, false},
                          {{10, 4}, true},   {{14, 14}, true}, {{15, 15}, false}, {{10, 10}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(s.isInReach(target, shooter, c.from), c.reach) << c.from.x << "," << c.from.y;

    // MaxRange 3 with no minimum written, so the unit reaches from the target's own cell.
    const RecordHandle close = props(type(77), 1, [](uint8_t* d) {
        writeField(d, Fields::UnitProperties::MaxRange, uint8_t(3));
    });
    EXPECT_TRUE(s.isInReach(target, unitAt(4, close, {1, 0}), {10, 10})) << "minimum 0 takes the centre cell";
}

TEST_F(Attack, a_melee_attacker_reaches_from_beside_the_target_unless_it_is_airborne)
{
    const RecordHandle target = unitAt(5, knight, {10, 10});
    const RecordHandle fighter = unitAt(4, guard, {0, 0});
    // Only the four orthogonal neighbours reach: (11, 11) is diagonal and (12, 10) is two cells
    // away.
    EXPECT_TRUE(s.isInReach(target, fighter, {11, 10}));
    EXPECT_TRUE(s.isInReach(target, fighter, {10, 9}));
    EXPECT_FALSE(s.isInReach(target, fighter, {11, 11}));
    EXPECT_FALSE(s.isInReach(target, fighter, {12, 10}));
    // With flag 0x200 on the target's object the melee guard no longer reaches, even from a side
    // cell.
    objectOf(target)->flags |= 0x200;
    EXPECT_FALSE(s.isInReach(target, fighter, {11, 10}));
}

TEST_F(Attack, attackability_wants_reach_a_free_cell_and_a_free_line_unless_one_side_is_airborne)
{
    const RecordHandle target = unitAt(5, knight, {10, 10});
    const RecordHandle shooter = unitAt(4, archer, {0, 0});
    unitAt(5, knight, {14, 10}); // stands on the attack cell
    blocker({11, 12}, 0x08);     // on the line from (12, 14)
    EXPECT_TRUE(s.isAttackAble(target, shooter, {14, 10}, false)) << "an occupied cell counts only when checked";
    EXPECT_FALSE(s.isAttackAble(target, shooter, {14, 10}, true));
    // (10, 14) is four cells away, with a free cell and a free line.
    EXPECT_TRUE(s.isAttackAble(target, shooter, {10, 14}, true));
    EXPECT_FALSE(s.isAttackAble(target, shooter, {12, 14}, true)) << "blocked line of fire";
    EXPECT_FALSE(s.isAttackAble(target, shooter, {17, 10}, false)) << "out of reach";
    // With flag 0x200 on the shooter's object, neither the occupied cell nor the blocked line
    // stops the attack; reach and the map bounds still count.
    objectOf(shooter)->flags |= 0x200;
    EXPECT_TRUE(s.isAttackAble(target, shooter, {14, 10}, true));
    EXPECT_TRUE(s.isAttackAble(target, shooter, {12, 14}, true));
    EXPECT_FALSE(s.isAttackAble(target, shooter, {-1, 10}, true)) << "a cell off the map";
    // A zero attacker, a zero target, and an archer record added without a map object each give
    // false.
    EXPECT_FALSE(s.isAttackAble(target, 0, {12, 10}, false));
    EXPECT_FALSE(s.isAttackAble(0, shooter, {12, 10}, false));
    EXPECT_FALSE(s.isAttackAble(target, sample.addUnit(s.getPlayer(4), archer), {12, 10}, false));
}

TEST_F(Attack, a_melee_attacker_chooses_among_the_free_sides_of_the_target_in_their_order)
{
    const RecordHandle target = unitAt(5, knight, {10, 10});
    const RecordHandle fighter = unitAt(4, guard, {2, 2});
    // Candidates (10, 11), (10, 9), (11, 10), (9, 10): block all but the last two.
    blocker({10, 11}, 0);
    blocker({10, 9}, 0);
    std::set<int> seen;
    // Seeds are tried until both parities of the first draw have been seen. An even draw gives
    // (11, 10) and an odd one gives (9, 10), so the draw modulo the count of free sides indexes
    // them in the listed order. The bound of 49 seeds keeps the loop finite.
    for (uint32_t seed = 1; seen.size() < 2 && seed < 50; ++seed) {
        Point<int> out {};
        int drawn = 0;
        ASSERT_TRUE(attackPoint(out, target, fighter, seed, drawn));
        const Point<int> expected = drawn % 2 == 0 ? Point<int> {11, 10} : Point<int> {9, 10};
        EXPECT_EQ(out, expected) << seed;
        seen.insert(drawn % 2);
    }
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(Attack, a_wide_melee_target_is_attacked_from_its_sides_but_never_its_corners)
{
    // The archive registers graphic group 9 as a 2 x 2 footprint, which both the session and its
    // map store read. Both pointers are cleared at the end because groups is destroyed when the
    // test returns.
    GfxGroupArchive groups;
    groups.addFootprint(9, "hall", 2, 2);
    s.gfxMgr = &groups.gfx;
    s.mapStore.setGfxMgr(&groups.gfx);
    // Placed at (10, 10), the hall covers x and y 9 to 10, so the side cells lie just outside its
    // four edges, two per edge.
    const RecordHandle target = unitAt(5, knight, {10, 10}, 9);
    const RecordHandle fighter = unitAt(4, guard, {2, 2});
    // Water around the hall except one side cell at a time; corners stay land.
    const Point<int> sides[] = {{10, 11}, {10, 8}, {9, 11}, {9, 8}, {11, 10}, {8, 10}, {11, 9}, {8, 9}};
    // Only the side under test is land, so whatever the draw, it is the one candidate left.
    for (const Point<int>& side : sides) {
        for (const Point<int>& other : sides)
            setCell(s, other, other == side ? '.' : '~');
        Point<int> out {};
        int drawn = 0;
        EXPECT_TRUE(attackPoint(out, target, fighter, 3, drawn));
        EXPECT_EQ(out, side);
    }
    for (const Point<int>& other : sides)
        setCell(s, other, '~');
    // With every side in water the search fails and leaves out at (5, 5), even though the corner
    // cells are still land.
    Point<int> out {5, 5};
    EXPECT_FALSE(s.getAttackPoint(out, target, fighter)) << "the corners (11, 11), (8, 8) ... are no candidates";
    EXPECT_EQ(out, (Point<int> {5, 5}));
    s.mapStore.setGfxMgr(nullptr);
    s.gfxMgr = nullptr;
}

struct RangedAttack : Attack {
    void SetUp() override
    {
        Attack::SetUp();
        // A strip of land along row 10; a second isle from x = 12.
        fillMap(s, 20, 20, '~');
        for (int x = 0; x < 20; ++x)
            setCell(s, {x, 10}, x == 11 ? '~' : '.');
        s.analyzeTerrain(0);
    }
};

TEST_F(RangedAttack, a_ranged_attacker_takes_one_of_the_four_nearest_accepted_cells_of_its_own_isle)
{
    const RecordHandle target = unitAt(5, knight, {8, 10});
    const RecordHandle shooter = unitAt(4, archer, {0, 10});
    // In reach: x 2 to 6 (and 10, across the water); nearest to the archer first.
    std::set<int> seen;
    // The target is at x 8 and the archer at x 0. The draw modulo 4 picks among x 2 to 5, the four
    // cells in reach that lie nearest the archer.
    for (uint32_t seed = 1; seen.size() < 4 && seed < 100; ++seed) {
        Point<int> out {};
        int drawn = 0;
        ASSERT_TRUE(attackPoint(out, target, shooter, seed, drawn));
        EXPECT_EQ(out, (Point<int> {2 + drawn % 4, 10})) << seed;
        seen.insert(drawn % 4);
    }
    EXPECT_EQ(seen.size(), 4u);

    // With 2, 3 and 4 blocked only three accepted cells remain, so the draw modulo 3 picks among
    // 5, 6 and 10.
    blocker({2, 10}, 0);
    blocker({3, 10}, 0);
    blocker({4, 10}, 0);
    Point<int> out {};
    int drawn = 0;
    ASSERT_TRUE(attackPoint(out, target, shooter, 5, drawn));
    const int left[] = {5, 6, 10};
    EXPECT_EQ(out, (Point<int> {left[drawn % 3], 10})) << "5, 6 and 10 are left";
}

TEST_F(RangedAttack, cells_of_other_isles_are_never_attack_points_and_the_square_is_clipped_at_the_map)
{
    const RecordHandle target = unitAt(5, knight, {15, 10});
    const RecordHandle shooter = unitAt(4, archer, {0, 10});
    // Only x = 9 and 10 of the strip lie in reach; the target's own isle does not count.
    for (uint32_t seed = 1; seed < 20; ++seed) {
        Point<int> out {};
        int drawn = 0;
        ASSERT_TRUE(attackPoint(out, target, shooter, seed, drawn));
        EXPECT_EQ(out, (Point<int> {9 + drawn % 2, 10}));
    }
    // The reach square of the target at x 1 is clipped at x 0. Cells 2 to 6 away lie at x 3 to 7,
    // and the four nearest the archer at x 9 come in the order 7, 6, 5, 4.
    const RecordHandle edge = unitAt(5, knight, {1, 10});
    const RecordHandle far = unitAt(4, archer, {9, 10});
    Point<int> out {};
    int drawn = 0;
    ASSERT_TRUE(attackPoint(out, edge, far, 2, drawn));
    const int nearest[] = {7, 6, 5, 4};
    EXPECT_EQ(out, (Point<int> {nearest[drawn % 4], 10}));
}

TEST_F(RangedAttack, no_attack_point_for_melee_across_isles_or_for_units_without_object_or_properties)
{
    const RecordHandle target = unitAt(5, knight, {15, 10});
    const RecordHandle fighter = unitAt(4, guard, {9, 10});
    Point<int> out {3, 3};
    // The guard at x 9 cannot reach the target across the water at x 11. The same call fails for a
    // zero target, for a guard record without a map object and for an empty Units record, and out
    // keeps (3, 3) through all four.
    EXPECT_FALSE(s.getAttackPoint(out, target, fighter));
    EXPECT_FALSE(s.getAttackPoint(out, 0, fighter));
    EXPECT_FALSE(s.getAttackPoint(out, target, sample.addUnit(s.getPlayer(4), guard)));
    EXPECT_FALSE(s.getAttackPoint(out, target, sample.add(s.tables.Units)));
    EXPECT_EQ(out, (Point<int> {3, 3}));
}

} // namespace
