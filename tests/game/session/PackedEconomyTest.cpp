// The economy and the technology levels on the packed sample data.
#include "fixtures/PackedSampleData.h"
#include "game/session/GameSession.h"
#include "game/session/RecordFields.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace Fields;

// Checks GameSession's technology levels, unit looks, raised events, goods values and synced
// scores against the packed sample data. Before each test the fixture asserts that the archive
// loaded, shuts down any running game and starts a new one, so every test begins from a fresh
// game. Tests create players and units through the session and read the results back. The owned
// helper fills a throwaway list with a player's units of one type number and returns the count
// that the session reports. The member s is a reference to *session, which works only because
// session is declared, and so initialised, before s.
struct PackedEconomy : ::testing::Test {
    void SetUp() override
    {
        ASSERT_NE(data.archive, nullptr);
        session->shutdownGame();
        ASSERT_TRUE(session->initNewGame());
    }
    int owned(RecordHandle player, uint32_t type)
    {
        std::list<uint32_t> units;
        return s.getUnitsOfPlayerAndUnitType(units, player, type);
    }

    PackedSampleData data;
    std::unique_ptr<GameSession> session = std::make_unique<GameSession>();
    GameSession& s = *session;
};

TEST_F(PackedEconomy, a_player_raised_to_level_3_owns_each_marker_once)
{
    const RecordHandle p = s.newPlayer(4, 100, "North", false, 3, 0, false);
    ASSERT_NE(p, 0u);
    EXPECT_EQ(s.getPartyTypeOfPlayer(p), 1u);
    EXPECT_EQ(s.getTechlevel(p), 3);
    EXPECT_EQ(owned(p, 156), 1);
    EXPECT_EQ(owned(p, 155), 1);
    for (uint32_t invention : {150u, 151u, 152u, 153u})
        EXPECT_EQ(owned(p, invention), 0) << invention;
    const RecordHandle marker = s.getPropsIDFromType(156, 1, 0);
    // getTechlevelFromInventions maps the properties of one invention to a level. Type 153 gives 3
    // and type 152 gives 2, while type 156, the marker owned above, gives only 2.
    EXPECT_EQ(s.getTechlevelFromInventions(s.getPropsIDFromType(153, 1, 0)), 3) << "the goldsmith";
    EXPECT_EQ(s.getTechlevelFromInventions(s.getPropsIDFromType(152, 1, 0)), 2) << "the ironwork";
    EXPECT_EQ(s.getTechlevelFromInventions(marker), 2);
    // Setting the level the player already has must not create a second unit of type 156.
    s.setTechlevel(p, 3);
    EXPECT_EQ(owned(p, 156), 1) << "not made twice";
    // A second player, made at level 1 in tribe 5, is still allowed to move up a level.
    EXPECT_TRUE(s.mayPlayerUpgradeTechLevel(s.newPlayer(5, 200, "South", false, 1, 1, false)));
}

TEST_F(PackedEconomy, palaces_and_monuments_take_the_look_of_the_level)
{
    const RecordHandle p = s.newPlayer(4, 100, "North", false, 1, 0, false);
    // Both units are placed while the player is at level 1. Each test is then checked after
    // raising the level.
    const RecordHandle palace = s.newUnit(4, s.getPropsIDFromType(82, 1, 0), Point<int>{40, 40}, 1, 0);
    const RecordHandle monument = s.newUnit(4, s.getPropsIDFromType(113, 1, 0), Point<int>{60, 60}, 1, 0);
    ASSERT_NE(palace, 0u);
    ASSERT_NE(monument, 0u);
    // The map object's typeId is masked to its low 16 bits so that it can be compared with the
    // TypeId field of a properties record.
    auto look = [&](RecordHandle unit) { return s.mapStore.getObject(s.getUnitsObjectId(unit))->typeId & 0xFFFF; };
    auto typeIdOf = [&](uint32_t type) {
        return uint32_t(readField(s.getRecordData(s.getPropsIDFromType(type, 1, 0)), UnitProperties::TypeId));
    };
    // At level 2 the palace takes the look of type 83 while the monument keeps the look of 113. At
    // level 3 they become 84 and 114. makeTechlevelVisual returns the level it applied.
    s.setTechlevel(p, 2);
    EXPECT_EQ(s.makeTechlevelVisual(p), 2);
    EXPECT_EQ(look(palace), typeIdOf(83));
    EXPECT_EQ(look(monument), typeIdOf(113));
    s.setTechlevel(p, 3);
    EXPECT_EQ(s.makeTechlevelVisual(p), 3);
    EXPECT_EQ(look(palace), typeIdOf(84));
    EXPECT_EQ(look(monument), typeIdOf(114));
}

TEST_F(PackedEconomy, every_raised_event_has_a_record_at_each_level)
{
    RecordHandle players[3];
    // Players 4, 5 and 6 start at levels 1, 2 and 3, so each event id can be raised once at every
    // level.
    for (int level = 1; level <= 3; ++level) {
        // Each player of its own tribe: a tribe belongs to one player.
        players[level - 1] = s.newPlayer(PlayerId(3 + level), 100 * level, "P", false, level, 0, false);
        ASSERT_EQ(s.getTechlevel(players[level - 1]), level);
    }
    for (uint8_t id : {0, 1, 3, 4, 22, 23, 34, 36}) {
        for (int level = 1; level <= 3; ++level) {
            const RecordHandle p = players[level - 1];
            s.playerEvent(id, p);
            // The last child in player2dailyEvent order is taken to be the event just raised. Its
            // parent through event2dailyEvent must be an event record whose Id and Level match the
            // request.
            RecordHandle daily = s.database->firstChild(p, s.relations.player2dailyEvent);
            for (RecordHandle next = daily; next; next = s.database->nextChild(next, s.relations.player2dailyEvent))
                daily = next;
            const RecordHandle event = s.database->getParent(daily, s.relations.event2dailyEvent);
            ASSERT_NE(event, 0u) << int(id) << " at level " << level;
            EXPECT_EQ(readField(s.getRecordData(event), Events::Id), id);
            EXPECT_EQ(readField(s.getRecordData(event), Events::Level), level);
        }
    }
}

TEST_F(PackedEconomy, a_goods_value_without_market_counters_is_its_trade_value)
{
    // The loop runs over every resource type number from FirstResourceType through
    // FirstResourceType + ResourceTypeCount - 1.
    for (int type = GameSession::FirstResourceType;
         type < GameSession::FirstResourceType + GameSession::ResourceTypeCount; ++type) {
        const RecordHandle good = s.getPropsIDFromType(uint32_t(type), 0, 0);
        ASSERT_NE(good, 0u) << type;
        const double tradeValue = readField(s.getRecordData(good), UnitProperties::TradeValue);
        EXPECT_GT(tradeValue, 0.0) << type;
        // In a fresh game getValue falls back to the TradeValue field of the good's properties,
        // which must be positive.
        EXPECT_DOUBLE_EQ(s.getValue(type), tradeValue) << type;
    }
}

TEST_F(PackedEconomy, a_new_game_forgets_the_synced_scores)
{
    // Only the first of the eight sums is non-zero, so the first counter shows whether the sync
    // registered.
    const uint16_t sums[8] = {100, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(s.stubSyncScore(4, sums));
    // The counters are read through the class, not the session object, so they outlive a single
    // game. The test shows that shutting down and starting a new game zeroes both the counters and
    // the score.
    ASSERT_NE(GameSession::getSyncedScoreCounters(4)[0], 0u);
    s.shutdownGame();
    ASSERT_TRUE(s.initNewGame());
    EXPECT_EQ(GameSession::getSyncedScoreCounters(4)[0], 0u);
    EXPECT_EQ(GameSession::getSyncedScore(4), 0);
}

} // namespace
