// Player creation and the build rules.
#include "fixtures/SampleDefinitionSession.h"
#include "game/core/LevelOfDetail.h"
#include "game/session/RecordFields.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

namespace {

using namespace Fields;

// Checks player creation, the choice of local player, trade states and the rules that allow or
// refuse a building, on records built by hand through SampleDefinitionSession. SetUp binds the
// sample, adds a GameData record with default reputation 50, gods' mood 60 and building limits 10,
// 20 and 30 for levels 1 to 3, and links a party of type 2 to tribe 200 before the local game
// starts. props reuses or creates the unit type for a type number and hangs a new properties
// record of party type 2 under it, so one type can carry several properties. unit, makeSite,
// require and lock forward to the sample. lock records a locked TypeId for a player, and human
// creates a listed, non-AI player of tribe 200.
struct PlayerRules : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(sample.bind());
        sample.add(s.tables.GameData, [](uint8_t* d) {
            writeField(d, GameData::DefaultReputation, uint8_t(50));
            writeField(d, GameData::InitialGodsMood, uint8_t(60));
            writeField(d, GameData::BuildingLimit1, int32_t(10));
            writeField(d, GameData::BuildingLimit2, int32_t(20));
            writeField(d, GameData::BuildingLimit3, int32_t(30));
        });
        party = sample.add(s.tables.Parties, [](uint8_t* d) { writeField(d, Parties::PartyType, uint16_t(2)); });
        const RecordHandle tribe =
            sample.add(s.tables.Tribes, [](uint8_t* d) { writeField(d, Tribes::TribeId, uint16_t(200)); });
        sample.db->link(s.relations.Party2Tribe, party, tribe);
        s.startLocalGame();
    }

    RecordHandle props(uint16_t typeNumber, uint8_t unitClass, uint16_t typeId, bool onePerPlayer = false)
    {
        RecordHandle type = s.findUnitType(typeNumber);
        if (!type)
            type = sample.add(s.tables.UnitTypes, [&](uint8_t* d) { writeField(d, UnitTypes::Type, typeNumber); });
        RecordHandle p = sample.add(s.tables.UnitProperties, [&](uint8_t* d) {
            writeField(d, UnitProperties::UnitClass, unitClass);
            writeField(d, UnitProperties::TypeId, typeId);
            writeField(d, UnitProperties::PartyType, uint8_t(2));
            writeField(d, UnitProperties::OnePerPlayer, uint8_t(onePerPlayer ? UnitProperties::OnePerPlayerBit : 0));
            writeText(d, UnitProperties::Name, ("P" + std::to_string(typeId)).c_str());
        });
        sample.db->link(s.relations.unitType2property, type, p);
        return p;
    }
    RecordHandle unit(RecordHandle player, RecordHandle properties, uint32_t objectId = 0)
    {
        return sample.addUnit(player, properties, objectId);
    }
    void makeSite(RecordHandle u) { sample.makeSite(u); }
    void require(RecordHandle who, RecordHandle what) { sample.require(who, what); }
    void lock(RecordHandle player, uint16_t typeId)
    {
        RecordHandle l = sample.add(s.tables.LockedUnits, [&](uint8_t* d) { writeField(d, LockedUnits::TypeId, typeId); });
        sample.db->link(s.relations.player2lockedUnits, player, l);
    }
    uint16_t flags(RecordHandle player) { return readField(s.getRecordData(player), Players::PlayerFlags); }
    RecordHandle human(PlayerId id = 4) { return s.newPlayer(id, 200, "Human", false, 1, 0, false); }

    SampleDefinitionSession sample;
    GameSession& s = *sample.session;
    RecordHandle party = 0;
};

TEST_F(PlayerRules, the_first_human_or_else_the_first_ai_becomes_the_local_player)
{
    struct Step {
        PlayerId id;
        bool ai;
    };
    struct Case {
        std::vector<Step> steps;
        PlayerId local;
    };
    // In the first case human 4 comes first and stays local. In the second case AI 5 comes first
    // and stays local, even after human 4 is created.
    const Case cases[] = {{{{4, false}, {5, true}, {6, false}}, 4}, {{{5, true}, {4, false}}, 5}};
    for (const Case& c : cases) {
        // Players from the first case remain, so only the local id is reset before the second
        // case.
        s.myPlayerId = NoPlayer;
        for (const Step& step : c.steps)
            ASSERT_NE(s.newPlayer(step.id, 200, "P", step.ai, 1, 0, false), 0u);
        EXPECT_EQ(s.myPlayerId, c.local);
    }
}

TEST_F(PlayerRules, an_unlisted_player_is_never_ai_and_gets_no_place_in_the_list)
{
    // Created with the AI flag and the last argument set, yet the flags hold only
    // CreatedByNewPlayer and Unlisted, and playerIds stays empty.
    const RecordHandle p = s.newPlayer(7, 200, "Ghost", true, 1, 3, true);
    ASSERT_NE(p, 0u);
    EXPECT_EQ(flags(p), Players::CreatedByNewPlayer | Players::Unlisted);
    EXPECT_TRUE(s.playerIds.empty());
    const RecordHandle listed = s.newPlayer(6, 200, "Listed", false, 1, 3, false);
    EXPECT_EQ(s.playerIds, (std::list<PlayerId>{6}));
    EXPECT_EQ(s.mapStore.getPlayerAnimIndex(6), 11) << "tribe 200, colour 3";
    // Reputation and gods' mood come from the GameData defaults written in SetUp, 50 and 60.
    EXPECT_EQ(readField(s.getRecordData(listed), Players::Reputation), 50);
    EXPECT_EQ(readField(s.getRecordData(listed), Players::GodsMood), 60);
    EXPECT_EQ(readField(s.getRecordData(listed), Players::Colour), 3);

    // With mode 0 and no active players, player 8 is neither local nor active, so newPlayer
    // returns 0.
    s.sessionMode = 0;
    s.activePlayerMask = 0;
    EXPECT_EQ(s.newPlayer(8, 200, "Refused", false, 1, 0, false), 0u) << "not local and not active";
}

TEST_F(PlayerRules, stub_new_player_refuses_ids_from_16_and_cuts_long_names)
{
    testing::internal::CaptureStderr();
    // Ids 16 and 255 both give 0. The check only looks for the message for 16 in the captured
    // stderr.
    EXPECT_EQ(s.stubNewPlayer(16, false, 200, "x", 0, false), 0u);
    EXPECT_EQ(s.stubNewPlayer(0xff, false, 200, "x", 0, false), 0u);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("No player can have the id 16"), std::string::npos);

    // A 60-character name is stored as its first 39 characters. Tribe 0 links no tribe, so the
    // player also has no party.
    const RecordHandle p = s.stubNewPlayer(9, false, 0, std::string(60, 'n'), 0, false);
    EXPECT_EQ(readText(s.getRecordData(p), Players::Name), std::string(39, 'n'));
    EXPECT_EQ(sample.db->firstChild(p, s.relations.player2tribe), 0u) << "tribe 0 links none";
    EXPECT_EQ(s.getPlayersParty(p), 0u);
}

TEST_F(PlayerRules, map_players_get_trade_states_with_each_other_and_the_resource_player)
{
    // Each trade-state record must hold 49 bytes of value 1. The lambda counts the records under a
    // player.
    auto tradeStates = [&](RecordHandle p) {
        int n = 0;
        for (RecordHandle t : sample.db->children(p, s.relations.player2tradeState)) {
            EXPECT_EQ(readChars(s.getRecordData(t), TradeStates::States), std::string(49, '\1'));
            ++n;
        }
        return n;
    };
    const RecordHandle a = human(4);
    const RecordHandle b = human(5);
    // Players 4 and 5 get a state with each other and with player 3, so player 3 ends with two.
    // Player 2 gets none.
    EXPECT_EQ(tradeStates(a), 2) << "with player 3 and with player 5";
    EXPECT_EQ(tradeStates(b), 2);
    EXPECT_EQ(tradeStates(s.getPlayer(3)), 2);
    EXPECT_EQ(tradeStates(s.getPlayer(2)), 0);
}

TEST_F(PlayerRules, the_count_limit_of_type_72_follows_the_tech_level_and_counts_building_sites)
{
    const RecordHandle p = human();
    const RecordHandle farm = props(72, 2, 720);
    // Sixteen units of type 72 are made, and the first is turned into a building site.
    // countUnitsOfType returns the total and splits it into sites and others.
    for (int i = 0; i < 16; ++i) {
        const RecordHandle u = unit(p, farm);
        if (i == 0)
            makeSite(u);
    }
    int sites = 0, others = 0;
    EXPECT_EQ(s.countUnitsOfType(sites, others, 72, p), 16);
    EXPECT_EQ(sites, 1);
    EXPECT_EQ(others, 15);

    EXPECT_EQ(s.getTechlevel(p), 1);
    EXPECT_FALSE(s.checkTechlevelLimits(p, farm));
    // Owning a unit of type 155 raises the level to 2, and owning one of 156 raises it to 3. The
    // limit for type 72 grows from 8 to 16 to 32. Sites count toward it, so 16 units are refused
    // at 16 and allowed at 32.
    unit(p, props(155, 4, 1550));
    EXPECT_EQ(s.getTechlevel(p), 2);
    EXPECT_FALSE(s.checkTechlevelLimits(p, farm)) << "16 of 16 at level 2";
    unit(p, props(156, 4, 1560));
    EXPECT_EQ(s.getTechlevel(p), 3);
    EXPECT_TRUE(s.checkTechlevelLimits(p, farm)) << "16 of 32 at level 3";
    EXPECT_TRUE(s.mayPlayerBuild(p, uint16_t(72), true));
}

TEST_F(PlayerRules, the_building_limit_the_locks_and_one_per_player_refuse_a_human_but_not_an_ai)
{
    const RecordHandle h = human();
    const RecordHandle ai = s.newPlayer(5, 200, "Machine", true, 1, 0, false);
    const RecordHandle hall = props(80, 2, 800);
    const RecordHandle locked = props(81, 1, 810);
    const RecordHandle palace = props(82, 2, 820, true);
    lock(h, 810);
    lock(ai, 810);
    // A BuildingCount of 9 passes, but 10 is refused against the level-1 limit of 10 from
    // GameData.
    writeField(sample.db->getRecordData(h), Players::BuildingCount, uint16_t(9));
    EXPECT_TRUE(s.checkTechlevelLimits(h, hall));
    writeField(sample.db->getRecordData(h), Players::BuildingCount, uint16_t(10));
    EXPECT_FALSE(s.checkTechlevelLimits(h, hall)) << "10 of 10 at level 1";
    // TypeId 810 is locked for the human, so its properties are refused whatever the count.
    EXPECT_FALSE(s.checkTechlevelLimits(h, locked));
    writeField(sample.db->getRecordData(h), Players::BuildingCount, uint16_t(0));
    EXPECT_TRUE(s.checkTechlevelLimits(h, palace));
    unit(h, palace);
    EXPECT_FALSE(s.checkTechlevelLimits(h, palace)) << "one per player";
    // With the third argument true, mayPlayerBuild applies the one-per-player refusal. With false
    // it allows the same palace.
    EXPECT_FALSE(s.mayPlayerBuild(h, palace, true));
    EXPECT_TRUE(s.mayPlayerBuild(h, palace, false));

    // The AI passes every check, even with the same lock and a palace already owned. Player 0 and
    // properties 0 also pass.
    for (RecordHandle p : {hall, locked, palace})
        EXPECT_TRUE(s.checkTechlevelLimits(ai, p));
    unit(ai, palace);
    EXPECT_TRUE(s.checkTechlevelLimits(ai, palace));
    EXPECT_TRUE(s.checkTechlevelLimits(0, palace));
    EXPECT_TRUE(s.checkTechlevelLimits(h, 0));
}

TEST_F(PlayerRules, build_ex_follows_invention_requirements_in_depth_and_stops_at_a_cycle)
{
    const RecordHandle p = human();
    const RecordHandle tower = props(90, 2, 900);
    const RecordHandle masonry = props(91, 4, 910);
    const RecordHandle wheel = props(92, 4, 920);
    // Only class-4 requirements count. Wood has class 3, so requiring it blocks nothing.
    const RecordHandle wood = props(93, 3, 930); // not an invention: plays no part
    require(tower, masonry);
    require(tower, wood);
    EXPECT_FALSE(s.mayPlayerBuild(p, tower, true));
    unit(p, masonry);
    EXPECT_TRUE(s.mayPlayerBuild(p, tower, true));
    EXPECT_TRUE(s.mayPlayerBuildEx(p, tower));

    // mayPlayerBuild checks only the tower's direct requirements. mayPlayerBuildEx also follows
    // masonry's own need for the wheel.
    require(masonry, wheel);
    EXPECT_TRUE(s.mayPlayerBuild(p, tower, true)) << "one level only";
    EXPECT_FALSE(s.mayPlayerBuildEx(p, tower)) << "masonry needs the wheel";
    unit(p, wheel);
    EXPECT_TRUE(s.mayPlayerBuildEx(p, tower));

    // masonry and the wheel now require each other. mayPlayerBuildEx reports the cycle on stderr
    // and refuses instead of looping.
    require(wheel, masonry);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(s.mayPlayerBuildEx(p, tower));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("form a cycle"), std::string::npos);
}

TEST_F(PlayerRules, build_ex_refuses_a_requirement_with_one_per_player_that_the_player_owns)
{
    const RecordHandle p = human();
    const RecordHandle temple = props(94, 2, 940);
    const RecordHandle faith = props(95, 4, 950, true);
    require(temple, faith);
    unit(p, faith);
    // mayPlayerBuild accepts an owned requirement. mayPlayerBuildEx refuses it because faith is
    // one-per-player and already owned.
    EXPECT_TRUE(s.mayPlayerBuild(p, temple, true));
    EXPECT_FALSE(s.mayPlayerBuildEx(p, temple));
}

TEST(HowMuchMayBuild, gives_the_count_limit_by_type_and_level)
{
    struct Case {
        uint32_t type;
        int level, limit;
    };
    // The limits depend on both type and level: type 113 allows 0 at level 1 and 4 at level 3.
    // Type 5 at level 2 gives -1, which is distinct from 0.
    const Case cases[] = {{72, 1, 8},    {72, 2, 16},  {72, 3, 32},  {78, 2, 50}, {113, 1, 0},
                          {113, 3, 4},   {121, 1, 6},  {121, 2, 10}, {121, 3, 15}, {5, 2, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(GameSession::howMuchMayBuild(c.type, c.level), c.limit) << c.type << " at " << c.level;
}

TEST_F(PlayerRules, the_menu_player_sets_the_fog_of_war_player_too)
{
    testing::internal::CaptureStderr();
    s.setMenuPlayerId(5);
    // The expected text is the log line that setMenuPlayerId writes to stderr.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("2000 .gamesession: Menu player ID is 5.\n"),
              std::string::npos);
    EXPECT_EQ(s.menuPlayerId, 5);
    EXPECT_EQ(getFogOfWarPlayer(), 5);
    // The fog-of-war player is read through a free function, outside the fixture, so it is set
    // back to NoPlayer here.
    s.setMenuPlayerId(NoPlayer);
}

TEST_F(PlayerRules, unit_lists_append_the_players_units_in_relation_order)
{
    const RecordHandle a = human(4), b = human(5);
    const RecordHandle hut = props(60, 2, 600);
    const RecordHandle u1 = unit(a, hut);
    unit(b, hut);
    const RecordHandle u2 = unit(a, hut);
    makeSite(u2);
    std::list<uint32_t> out {99};
    // getUnitsOfPlayerAndType appends to the list, so the 99 already in it stays. It returns only
    // player a's units, site included, in the order they were linked.
    EXPECT_EQ(s.getUnitsOfPlayerAndType(out, a, hut), 2);
    EXPECT_EQ(out, (std::list<uint32_t>{99, u1, u2}));
    std::list<uint32_t> byType;
    EXPECT_EQ(s.getUnitsOfPlayerAndUnitType(byType, a, 60), 2);
    int sites = -1, others = -1;
    // The site u2 counts as one site and u1 as one other, for a total of 2.
    EXPECT_EQ(s.getUnitCount(sites, others, hut, a), 2);
    EXPECT_EQ(sites, 1);
    EXPECT_EQ(others, 1);
}

} // namespace
