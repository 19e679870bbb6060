// Holdings and stores, events, score, mine caverns, diplomacy and trade.
#include "fixtures/HeardEvents.h"
#include "fixtures/SampleDefinitionSession.h"
#include "game/session/RecordFields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Fields;

// Each test gets a bound sample database and game data with thresholds 60, 20 and -20. It also
// gets one party of type 1 tied to tribe 100, a started local game, and a listener on a root view.
struct EconomyTest : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(sample.bind());
        sample.add(s.tables.GameData, [](uint8_t* d) {
            writeField(d, Economy::PopularThreshold, int32_t(60));
            writeField(d, Economy::AcceptedThreshold, int32_t(20));
            writeField(d, Economy::NotoriousThreshold, int32_t(-20));
            writeField(d, Economy::PriceScale, 1.0);
            writeField(d, Economy::ExchangeSurcharge, 0.5);
            for (uint32_t i = 0; i < 8; ++i)
                writeField(d, recordField<float>("GameData", "", 4 * i), 1.0f);
        });
        party = sample.add(s.tables.Parties, [](uint8_t* d) { writeField(d, Parties::PartyType, uint16_t(1)); });
        const RecordHandle tribe =
            sample.add(s.tables.Tribes, [](uint8_t* d) { writeField(d, Tribes::TribeId, uint16_t(100)); });
        sample.db->link(s.relations.Party2Tribe, party, tribe);
        s.startLocalGame();
        // The value is a mask of the event codes the listener hears: the unit-event code 0x100000
        // and the holding codes 0x80, 0x100 and 0x400.
        root.listeners[&listener] = 0x100000 | 0x80 | 0x100 | 0x400;
    }

    RecordHandle type(uint16_t number) { return sample.unitType(number); }
    void supertype(uint16_t member, uint16_t super) { sample.supertype(member, super); }
    // Class 3 properties get party type 0 and no link to the fixture's party. Every other class
    // gets party type 1 and the link.
    RecordHandle props(uint16_t typeNumber, uint8_t unitClass, uint16_t capacity = 0, double tradeValue = 0)
    {
        RecordHandle p = sample.add(s.tables.UnitProperties, [&](uint8_t* d) {
            writeField(d, UnitProperties::UnitClass, unitClass);
            writeField(d, UnitProperties::TypeId, typeNumber);
            writeField(d, UnitProperties::PartyType, uint8_t(unitClass == 3 ? 0 : 1));
            writeField(d, UnitProperties::StoreCapacity, capacity);
            writeField(d, UnitProperties::TradeValue, tradeValue);
        });
        sample.db->link(s.relations.unitType2property, type(typeNumber), p);
        if (unitClass != 3)
            sample.db->link(s.relations.Party2Property, party, p);
        return p;
    }
    RecordHandle unit(RecordHandle player, RecordHandle properties, uint32_t objectId = 0)
    {
        return sample.addUnit(player, properties, objectId);
    }
    void makeSite(RecordHandle u) { sample.makeSite(u); }
    // Creates a player with the given id and fixed other arguments; the name is "P" followed by
    // the id, e.g. "P4".
    RecordHandle player(PlayerId id) { return s.newPlayer(id, 100, "P" + std::to_string(id), false, 1, 0, false); }
    uint32_t count(uint32_t table) { return sample.db->getRecordCount(table); }

    SampleDefinitionSession sample;
    GameSession& s = *sample.session;
    RecordHandle party = 0;
    IGViewEnvironment root{Rect{0, 0, 100, 100}};
    // Built on the root view; SetUp registers it in that view's listeners map.
    HeardEvents& listener = *new HeardEvents(&root);
};

TEST_F(EconomyTest, holdings_add_up_in_one_record_and_an_emptied_one_is_deleted)
{
    const RecordHandle wood = props(11, 3);
    const RecordHandle u = unit(player(4), props(45, 1), 0x40000001);
    const RecordHandle holding = s.addResourceToUnit(u, wood, 5);
    // A second add of the same resource to the same unit returns the existing holding record
    // instead of a new one.
    EXPECT_EQ(s.addResourceToUnit(u, wood, 3), holding);
    EXPECT_EQ(s.getResourceAmount(u, wood), 8);
    EXPECT_EQ(count(s.tables.Storages), 1u);

    // The amount drops to 0 and the holding record is deleted, not kept at 0.
    s.removeResourceFromUnit(u, wood, 20); // more than held
    EXPECT_EQ(s.getResourceAmount(u, wood), 0);
    EXPECT_EQ(count(s.tables.Storages), 0u);
    s.addResourceToUnit(u, wood, 2);
    EXPECT_EQ(count(s.tables.Storages), 1u);
    // 2 + 70000 would pass 65535, so the amount stops there.
    s.addResourceToUnit(u, wood, 70000); // stops at the top of 16 bits
    EXPECT_EQ(s.getResourceAmount(u, wood), 65535);
    // Taking exactly the full amount also deletes the record.
    s.removeResourceFromUnit(u, wood, 65535);
    EXPECT_EQ(count(s.tables.Storages), 0u);
}

TEST_F(EconomyTest, holding_events_by_kind_of_unit)
{
    supertype(94, 1002);
    const RecordHandle wood = props(11, 3);
    const RecordHandle p = player(4);
    struct Case {
        RecordHandle unit;
        uint32_t added, removed;
    } cases[] = {{unit(p, props(94, 2), 0x40000001), 0x80, 0x100},
                 {unit(p, props(85, 2), 0x40000002), 0x100, 0x80},
                 {unit(p, props(45, 1), 0x40000003), 0x400, 0x400}};
    // A store (94 under 1002) hears 0x80 on add and 0x100 on remove, dwelling type 85 hears the
    // reverse, and a class 1 unit hears 0x400 both times.
    for (const Case& c : cases) {
        listener.heard.clear();
        s.addResourceToUnit(c.unit, wood, 4);
        s.removeResourceFromUnit(c.unit, wood, 4);
        s.removeResourceFromUnit(c.unit, wood, 4); // nothing held: no event
        const int32_t id = int32_t(s.getUnitsObjectId(c.unit));
        // Exactly two events are heard, each carrying the unit's object id.
        EXPECT_EQ(listener.heard, (std::vector<std::pair<uint32_t, int32_t>>{{c.added, id}, {c.removed, id}}));
    }
}

TEST_F(EconomyTest, stores_sum_their_holdings_and_capacity_but_not_building_sites)
{
    supertype(94, 1002);
    const RecordHandle wood = props(11, 3), stone = props(12, 3), fish = props(10, 3), other = props(35, 3);
    const RecordHandle store = props(94, 2, 100);
    const RecordHandle p = player(4);
    // All three stores have capacity 100. The site counts neither its wood nor its capacity, so
    // the result is 30 wood and capacity 200 from a and b.
    const RecordHandle a = unit(p, store), b = unit(p, store), site = unit(p, store);
    makeSite(site);
    s.addResourceToUnit(a, wood, 30);
    s.addResourceToUnit(a, fish, 7);
    s.addResourceToUnit(b, other, 9);
    s.addResourceToUnit(b, stone, 1);
    s.addResourceToUnit(site, wood, 50);
    int capacity = -1;
    EXPECT_EQ(s.getResourceAmountInStores(p, wood, capacity), 30);
    EXPECT_EQ(capacity, 200);
    // A goods type with no holdings gives 0.
    EXPECT_EQ(s.getResourceAmountInStores(p, props(13, 3), capacity), 0);

    // The array form has one slot per goods type: wood lands in slot 0 and stone in slot 1.
    int amounts[GameSession::ResourceTypeCount];
    s.getResourceAmountInStores(p, amounts, capacity);
    int total = 0;
    for (int v : amounts)
        total += v;
    EXPECT_EQ(amounts[0], 30);
    EXPECT_EQ(amounts[1], 1);
    EXPECT_EQ(total, 31); // types 10 and 35 are not goods
    EXPECT_EQ(capacity, 200);
}

TEST_F(EconomyTest, interact_map_changes_nothing)
{
    s.selection = {0x40000001};
    const uint32_t units = count(s.tables.Units);
    // The call reports true but leaves the selection and the unit count as they were.
    EXPECT_TRUE(s.interactMap(Point<int>{3, 4}, {0x40000001}));
    EXPECT_EQ(s.selection, (std::set<ObjectId>{0x40000001}));
    EXPECT_EQ(count(s.tables.Units), units);
}

RecordHandle eventRow(SampleDefinitionSession& sample, GameSession& s, uint8_t id, uint8_t level, int8_t mood)
{
    return sample.add(s.tables.Events, [&](uint8_t* d) {
        writeField(d, Events::Id, id);
        writeField(d, Events::Level, level);
        writeField(d, Events::MoodChange, mood);
    });
}

TEST_F(EconomyTest, unit_event_marks_the_mood_stamps_the_time_and_tells_the_listeners)
{
    supertype(45, 1027);
    const RecordHandle pleased = eventRow(sample, s, 3, 1, 2);
    const RecordHandle displeased = eventRow(sample, s, 4, 1, -1);
    const RecordHandle u = unit(player(4), props(45, 1), 0x40000007);
    // With speed 0 the clock stays at its offset, so the stamped time is exactly 42.
    s.gameClock->offset = 42.0;
    s.gameClock->speed = 0.0;

    // Event 3 carries mood +2, and the unit's bits 0xC00 become 0x400.
    s.unitEvent(3, u);
    EXPECT_EQ(readField(s.getRecordData(u), Economy::UnitFlags) & 0xC00, 0x400u);
    s.unitEvent(0x104, u); // the low byte is the id
    // Event 4 carries mood -1, and the mark becomes 0x800, replacing the earlier 0x400.
    EXPECT_EQ(readField(s.getRecordData(u), Economy::UnitFlags) & 0xC00, 0x800u);

    // The daily events hang under the unit in the order they were made.
    const RecordHandle first = sample.db->firstChild(u, s.relations.unit2dailyEvent);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(sample.db->getParent(first, s.relations.event2dailyEvent), pleased);
    EXPECT_DOUBLE_EQ(readField(s.getRecordData(first), DailyEvents::Time), 42.0);
    const RecordHandle second = sample.db->nextChild(first, s.relations.unit2dailyEvent);
    EXPECT_EQ(sample.db->getParent(second, s.relations.event2dailyEvent), displeased);
    EXPECT_EQ(listener.heard, (std::vector<std::pair<uint32_t, int32_t>>{{0x100000, 0x40000007}, {0x100000, 0x40000007}}));
}

TEST_F(EconomyTest, unit_events_outside_civilians_or_filtered_do_nothing)
{
    supertype(45, 1027);
    supertype(46, 1027);
    supertype(46, 49);
    supertype(47, 1027);
    supertype(47, 58);
    const RecordHandle p = player(4);
    // Type 60 is not under 1027. Type 46 is under 49 and gets event 10, and 47 is under 58 and
    // gets event 11; none of them records anything.
    const std::pair<RecordHandle, uint32_t> cases[] = {
        {unit(p, props(60, 1)), 3}, {unit(p, props(46, 1)), 10}, {unit(p, props(47, 1)), 11}};
    for (const auto& [u, id] : cases)
        s.unitEvent(id, u);
    EXPECT_EQ(count(s.tables.DailyEvents), 0u);
    EXPECT_TRUE(listener.heard.empty());
    s.unitEvent(11, unit(p, props(46, 1))); // 46 is filtered for 10 only
    EXPECT_EQ(count(s.tables.DailyEvents), 1u);
}

TEST_F(EconomyTest, event_search_stops_at_the_asked_id_and_still_records_without_a_match)
{
    supertype(45, 1027);
    eventRow(sample, s, 3, 2, 5);   // another level
    eventRow(sample, s, 4, 1, -5);  // a higher id at the player's level
    const RecordHandle u = unit(player(4), props(45, 1));
    // The row of id 4 lies past the asked id 3, and the level 2 row is skipped. A daily event is
    // still made, but it has no parent event and the flags stay 0.
    s.unitEvent(3, u);
    const RecordHandle daily = sample.db->firstChild(u, s.relations.unit2dailyEvent);
    ASSERT_NE(daily, 0u);
    EXPECT_EQ(sample.db->getParent(daily, s.relations.event2dailyEvent), 0u);
    EXPECT_EQ(readField(s.getRecordData(u), Economy::UnitFlags), 0u);

    const RecordHandle p5 = player(5);
    // A player event needs no unit and is heard with object id 0.
    s.playerEvent(22, p5);
    EXPECT_NE(sample.db->firstChild(p5, s.relations.player2dailyEvent), 0u);
    EXPECT_EQ(listener.heard.back(), (std::pair<uint32_t, int32_t>{0x100000, 0}));
}

// Writes eight 16-bit counters into the player's record, starting at offset and spaced 2 bytes
// apart.
void setCounters(GameSession& s, RecordHandle p, uint32_t offset, uint16_t value)
{
    for (uint32_t i = 0; i < 8; ++i)
        writeField(s.database->getRecordData(p), recordField<uint16_t>("Players", "", offset + 2 * i), value);
}

TEST_F(EconomyTest, score_adds_both_blocks_and_sync_wraps_for_players_4_to_11_only)
{
    GameSession::resetSyncedScores();
    const RecordHandle p = player(4);
    setCounters(s, p, Economy::CounterRunOffset, 40000);
    setCounters(s, p, Economy::SecondScoreBlockOffset, 30000);
    // The result sums both blocks: 8 * 40000 + 8 * 30000 = 560000, a total no 16-bit counter could
    // hold.
    EXPECT_EQ(s.getScore(p), 8 * 40000 + 8 * 30000);
    s.syncScore(4);
    ASSERT_NE(GameSession::getSyncedScoreCounters(4), nullptr);
    // Synced counters are 16-bit, so 40000 + 30000 = 70000 wraps to 4464.
    EXPECT_EQ(GameSession::getSyncedScoreCounters(4)[7], uint16_t(70000 - 65536));
    EXPECT_EQ(GameSession::getSyncedScore(4), 8 * (70000 - 65536));

    for (PlayerId id : {PlayerId(2), PlayerId(3), PlayerId(12), PlayerId(9)})
        s.syncScore(id); // world players and an id without a player
    // Player 9 lies in 4 to 11 but was never created, so its synced score is 0.
    EXPECT_EQ(GameSession::getSyncedScore(9), 0);
    // 12 is outside 4 to 11, so no counters are kept for it.
    EXPECT_EQ(GameSession::getSyncedScoreCounters(12), nullptr);
    const uint16_t sums[8] = {1};
    // Player 3 is below the range and refused, while 11, the top of the range, is accepted.
    EXPECT_FALSE(s.proxySyncScore(3, sums));
    EXPECT_TRUE(s.proxySyncScore(11, sums));
}

TEST_F(EconomyTest, mine_cavern_amounts_and_sites)
{
    s.setMineCavernResAmount(7, 0); // no entry: an entry of 0
    EXPECT_EQ(s.mineCavernAmounts.count(7), 1u);
    s.setMineCavernResAmount(7, -3);
    EXPECT_EQ(s.getMineCavernResAmount(7), -3);
    // Setting 0 on an existing entry removes it, unlike the first call, which created an entry.
    s.setMineCavernResAmount(7, 0);
    EXPECT_EQ(s.mineCavernAmounts.count(7), 0u);

    uint8_t orientation = 0;
    // With no sites for 106, placement fails and the orientation stays 0.
    EXPECT_FALSE(s.canPlaceMine(Rect{10, 10, 4, 4}, 106, orientation));
    EXPECT_EQ(orientation, 0);
    // The site is a 17-byte record: four int32 rect values (9,9,4,4), then the orientation byte 1
    // at offset 16.
    std::vector<uint8_t> site(17, 0);
    const int32_t r[4] = {9, 9, 4, 4};
    std::memcpy(site.data(), r, sizeof r);
    site[16] = 1;
    s.mineSites[106].push_back(site);
    // Orientation 0 tests (9, 10): it overlaps the site of orientation 1.
    EXPECT_FALSE(s.canPlaceMine(Rect{10, 10, 4, 4}, 106, orientation));
    EXPECT_EQ(orientation, 1);
    // Called again with the orientation now 1, placement succeeds.
    EXPECT_TRUE(s.canPlaceMine(Rect{10, 10, 4, 4}, 106, orientation));
}

TEST_F(EconomyTest, diplomacy_pairs_and_events)
{
    const RecordHandle a = player(4), b = player(5), c = player(6);
    const RecordHandle robber = s.getPlayer(12);
    // Two players with no record between them have relation 2, in either order.
    EXPECT_EQ(s.getDiplomaticRelation(a, b), 2);
    EXPECT_EQ(s.getDiplomaticRelation(b, a), 2);

    // Setting a to b also sets b to a.
    s.setDiplomaticRelation(a, b, 3);
    EXPECT_EQ(s.getDiplomaticRelation(b, a), 3);
    // Only a, the player that set relation 3, counts as at war.
    EXPECT_TRUE(s.isAtWar(a));
    EXPECT_FALSE(s.isAtWar(b));
    s.setDiplomaticRelation(b, a, 1);
    EXPECT_EQ(s.getDiplomaticRelation(a, b), 1);
    // Both directions share one DiplRel record.
    EXPECT_EQ(count(s.tables.DiplRel), 1u);

    ASSERT_NE(robber, 0u);
    // The relation with player 12 stays 3, so setting 1 has no effect.
    s.setDiplomaticRelation(a, robber, 1);
    EXPECT_EQ(s.getDiplomaticRelation(a, robber), 3);
    EXPECT_EQ(s.getDiplomaticRelation(robber, a), 3);

    const uint32_t before = count(s.tables.DailyEvents);
    s.setDiplomaticRelation(a, c, 2);
    s.setDiplomaticRelation(a, c, 2);
    EXPECT_EQ(count(s.tables.DailyEvents), before + 2); // once for each player
    // Setting b to c at 0 adds a record but no daily event.
    s.setDiplomaticRelation(b, c, 0);
    EXPECT_EQ(count(s.tables.DailyEvents), before + 2);
    // The four records are a–b, a–player 12, a–c and b–c.
    EXPECT_EQ(count(s.tables.DiplRel), 4u);
}

TEST_F(EconomyTest, reputation_states_need_more_than_the_threshold)
{
    const RecordHandle p = player(4);
    // State 3 needs more than 60 and state 2 more than 20, so 60 and 20 fall to the next state
    // down.
    const std::pair<uint8_t, int> cases[] = {{61, 3}, {60, 2}, {21, 2}, {20, 1}, {0, 1}};
    for (const auto& [reputation, state] : cases) {
        writeField(s.database->getRecordData(p), Players::Reputation, reputation);
        EXPECT_EQ(s.getPlayersReputationState(p), state) << int(reputation);
    }
    writeField(s.database->getRecordData(p), Players::Reputation, uint8_t(60));
    // At 60 the player is not popular, but is both accepted and notorious.
    EXPECT_FALSE(s.isPopular(p));
    EXPECT_TRUE(s.isAccepted(p));
    EXPECT_TRUE(s.isNotorious(p));
}

TEST_F(EconomyTest, trade_values_move_with_the_market_counters)
{
    // Wood and stone are goods with trade values 3 and 4. Type 40 is class 5, which is not a good,
    // and has value 9.
    const RecordHandle wood = props(11, 3, 0, 3.0), stone = props(12, 3, 0, 4.0);
    props(40, 5, 0, 9.0);
    // Writes 24 floats at offsets 0 to 92 and 24 more from 96, all 1.0.
    const RecordHandle prices = sample.add(s.tables.PriceDev, [](uint8_t* d) {
        for (uint32_t i = 0; i < 24; ++i) {
            writeField(d, recordField<float>("PriceDev", "", 4 * i), 1.0f);
            writeField(d, recordField<float>("PriceDev", "", 96 + 4 * i), 1.0f);
        }
    });
    // Setting the float at 96 to 2 doubles wood's value: 3 * 2 = 6.
    writeField(s.database->getRecordData(prices), recordField<float>("PriceDev", "", 96), 2.0f);
    EXPECT_DOUBLE_EQ(s.getValue(11), 6.0); // counters 0: TradeValue * PriceFactor
    EXPECT_DOUBLE_EQ(s.getValue(wood), 6.0);
    EXPECT_DOUBLE_EQ(s.getValue(40), 9.0); // not a good: the bare value
    EXPECT_DOUBLE_EQ(s.getValue(77), 0.0); // no properties record
    EXPECT_EQ(s.getEquivalentResource(12, 10, 11), 6); // 10 * 4 / 6 = 6.67

    const RecordHandle market = s.getPlayer(3);
    ASSERT_NE(market, 0u);
    // Writes the market player's signed 16-bit counter for type 11 at offset 1054 + 22.
    auto counter = [&](int16_t value) {
        writeField(s.database->getRecordData(market), recordField<int16_t>("Players", "", 1054 + 2 * 11), value);
    };
    counter(30000);
    // At +30000 the value falls to a third, 2; at -30000 it triples to 18.
    EXPECT_NEAR(s.getValue(11), 6.0 / 3, 1e-6);
    counter(-30000);
    EXPECT_DOUBLE_EQ(s.getValue(11), 18.0);
    counter(0);
    // With the factor back at 1, wood is worth 3 and stone 4.
    writeField(s.database->getRecordData(prices), recordField<float>("PriceDev", "", 96), 1.0f);
    EXPECT_EQ(s.getEquivalentResource(wood, 10, stone), 7);     // 7.5 cut
    EXPECT_EQ(s.getEquivalentResource(wood, -10, stone), -7);   // toward zero
    // 1.5 * 3 / 4 = 1.125.
    EXPECT_DOUBLE_EQ(s.getTraderExchangeRate(11, 12), 1.5 * 3 / 4);
    EXPECT_EQ(s.getTraderWantedAmount(11, 8, 12), 9);
    EXPECT_EQ(s.getEquivalentResource(11, 10, 77), 0); // target value 0
    EXPECT_EQ(s.getTraderWantedAmount(11, 10, 77), 0);
}

TEST_F(EconomyTest, trade_values_without_a_market_player_are_bare)
{
    const RecordHandle wood = props(11, 3, 0, 3.0);
    // With slot 3 cleared there is no market player, and wood keeps its bare trade value of 3.
    s.players[3] = 0;
    EXPECT_DOUBLE_EQ(s.getValue(wood), 3.0);
}

TEST_F(EconomyTest, trade_ids_count_the_players_trades_and_skip_used_ones)
{
    const RecordHandle p4 = player(4), p5 = player(5);
    // A player with no trades gets id 0.
    EXPECT_EQ(s.createNewTradeID(p4), 0);
    auto trade = [&](RecordHandle owner, int16_t id) {
        const RecordHandle t = sample.add(s.tables.Trades, [&](uint8_t* d) { writeField(d, Trades::TradeId, id); });
        sample.db->link(s.relations.player2trade, owner, t);
        return t;
    };
    trade(p5, 1);
    const RecordHandle second = trade(p5, 2);
    // With p5 holding trades 1 and 2, the new id is 258.
    EXPECT_EQ(s.createNewTradeID(p5), 258);
    trade(p4, 258);
    trade(p4, 259);
    // 258 and 259 belong to p4's trades and are skipped, giving 260.
    EXPECT_EQ(s.createNewTradeID(p5), 260);
    // A lookup by trade id returns the trade record, and an unknown id gives 0.
    EXPECT_EQ(s.getTradeDBIdFromTradeId(2), second);
    EXPECT_EQ(s.getTradeDBIdFromTradeId(999), 0u);
}

} // namespace
