// The session object: a fresh session, the record accessors, families, the
// name index, and the record field constants against the sample definition.
#include "fixtures/SampleDefinitionSession.h"
#include "game/session/GameSession.h"
#include "game/session/RecordFields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Ids 16 and 0xff lie past the sixteen player slots and still answer handle 0, just as empty slots
// do.
TEST(FreshSession, has_no_players_no_handles_and_reads_zeros_through_handle_zero)
{
    auto session = std::make_unique<GameSession>();
    for (int id : {0, 4, 15, 16, 0xff})
        EXPECT_EQ(session->getPlayer(PlayerId(id)), 0u) << id;
    EXPECT_EQ(session->myPlayerId, NoPlayer);
    EXPECT_EQ(session->menuPlayerId, NoPlayer);
    EXPECT_EQ(session->sessionMode, 0);
    EXPECT_EQ(session->activePlayerMask, 0xffffu);
    EXPECT_EQ(session->tables.Units, 0u);
    EXPECT_EQ(session->relations.family2unit, 0u);
    EXPECT_EQ(session->indexes.Props_Type, 0u);
    EXPECT_EQ(session->getPlayerId(0), NoPlayer);
    EXPECT_EQ(session->getUnitsObjectId(0), 0u);
    EXPECT_EQ(session->getPlayersParty(0), 0u);
    // Reading through handle 0 yields zeroRecordSize zero bytes, so code holding an unset handle
    // reads zeros rather than needing a null check.
    const auto* zeros = static_cast<const uint8_t*>(session->getRecordData(0));
    EXPECT_EQ(std::vector<uint8_t>(zeros, zeros + zeroRecordSize), std::vector<uint8_t>(zeroRecordSize, 0));
    EXPECT_DOUBLE_EQ(session->gameClock->getTime(), 0.0);
}

// With no database bound, each lookup returns 0 or false, and the output list passed in stays
// empty.
TEST(FreshSession, without_a_database_every_operation_answers_none)
{
    auto session = std::make_unique<GameSession>();
    std::list<uint32_t> out;
    EXPECT_EQ(session->findUnitType(10), 0u);
    EXPECT_EQ(session->getPropsIDFromType(10, 0, 0), 0u);
    EXPECT_FALSE(session->getPropsFromType(out, 10, 0));
    EXPECT_FALSE(session->getTypesFromSupertype(out, 10, true, true));
    EXPECT_EQ(session->findByNameIndex("Settler"), 0u);
    EXPECT_FALSE(session->mayPlayerBuild(0, RecordHandle(0), false));
    EXPECT_EQ(session->stubNewPlayer(4, false, 100, "x", 0, false), 0u);
    EXPECT_TRUE(out.empty());
}

// Destroying a session that never started still logs the shutdown line and the line carrying the
// unset player id.
TEST(FreshSession, destroyed_without_start_writes_both_shutdown_lines)
{
    auto session = std::make_unique<GameSession>();
    testing::internal::CaptureStderr();
    session.reset();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("shutdownGame.\n"), std::string::npos) << log;
    EXPECT_NE(log.find("2000 .gamesession: My player ID is 255.\n"), std::string::npos) << log;
}

// Every position constant names a field of the sample definition at that offset.
TEST(RecordFields, each_offset_constant_agrees_with_the_same_named_field_of_the_sample_definition)
{
    SampleDefinitionSession sample;
    ASSERT_NE(sample.db, nullptr);
    std::vector<FieldInfo> fields(std::begin(allRecordFields), std::end(allRecordFields));
    for (const auto& range : Fields::Parties::SyllableRanges)
        for (const auto& f : range)
            fields.push_back(f.info);
    for (const FieldInfo& f : fields) {
        SCOPED_TRACE(std::string(f.table) + "." + f.name);
        const uint32_t table = sample.db->getTableId(f.table);
        ASSERT_NE(table, 0u);
        // The name is cut to its first 15 characters before the lookup, so longer constant names
        // are matched by that prefix.
        const FIELD_DESC* desc = sample.db->getFieldDesc(table, std::string(f.name).substr(0, 15).c_str());
        ASSERT_NE(desc, nullptr);
        EXPECT_EQ(desc->offset, f.offset);
        EXPECT_GE(sample.db->getTableDesc(table)->dataSize, minimumRecordSize(f.table));
    }
}

// `s` refers into `sample`, so it must stay declared after `sample`, because members are
// initialised in declaration order. SetUp fails the test when binding does.
struct Accessors : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(sample.bind()); }

    SampleDefinitionSession sample;
    GameSession& s = *sample.session;
};

// A player created with tribe id 200 reaches the party through the Party2Tribe link. A player with
// tribe 0 has no party, so its party type and props lookup both answer 0.
TEST_F(Accessors, a_player_reaches_its_party_through_its_tribe_and_without_one_has_none)
{
    const RecordHandle party = sample.add(s.tables.Parties, [](uint8_t* d) {
        writeField(d, Fields::Parties::PartyType, uint16_t(2));
    });
    const RecordHandle tribe = sample.add(s.tables.Tribes, [](uint8_t* d) {
        writeField(d, Fields::Tribes::TribeId, uint16_t(200));
    });
    // The link must exist before the players are created for the tribe-to-party path to resolve.
    sample.db->link(s.relations.Party2Tribe, party, tribe);
    s.startLocalGame();
    const RecordHandle withTribe = s.newPlayer(4, 200, "Anna", false, 1, 0, false);
    const RecordHandle without = s.newPlayer(5, 0, "Bert", false, 1, 0, false);
    EXPECT_EQ(s.getPlayer(4), withTribe);
    EXPECT_EQ(s.getPlayerId(withTribe), 4);
    EXPECT_EQ(s.getPlayersParty(withTribe), party);
    EXPECT_EQ(s.getPartyTypeOfPlayer(withTribe), 2u);
    EXPECT_EQ(s.getPlayersParty(without), 0u);
    EXPECT_EQ(s.getPartyTypeOfPlayer(without), 0u);
    EXPECT_EQ(s.getPropsIDOfPlayer(10, without, 0), 0u);
}

// The name key holds at most 15 characters, so "ABCDEFGHIJKLMNO" is found but one more letter is
// not. A 4000-character name also answers 0.
TEST_F(Accessors, find_by_name_index_finds_a_name_and_refuses_one_longer_than_the_key)
{
    const RecordHandle props = sample.add(s.tables.UnitProperties, [](uint8_t* d) {
        writeText(d, Fields::UnitProperties::Name, "Woodcutter");
    });
    const RecordHandle longest = sample.add(s.tables.UnitProperties, [](uint8_t* d) {
        writeText(d, Fields::UnitProperties::Name, "ABCDEFGHIJKLMNO");
    });
    EXPECT_EQ(s.findByNameIndex("Woodcutter"), props);
    EXPECT_EQ(s.findByNameIndex("ABCDEFGHIJKLMNO"), longest);
    EXPECT_EQ(s.findByNameIndex("ABCDEFGHIJKLMNOP"), 0u) << "16 characters do not fit the key";
    EXPECT_EQ(s.findByNameIndex(std::string(4000, 'x').c_str()), 0u);
    EXPECT_EQ(s.findByNameIndex("Nobody"), 0u);
}

// Change callback target: `context` carries the FamilyEvents pointer passed to addChangeCallback,
// and each notice appends its parent and code.
struct FamilyEvents {
    std::vector<std::pair<RecordHandle, uint32_t>> seen; // parent, code
    static void record(const RelationEvent* e)
    {
        static_cast<FamilyEvents*>(e->context)->seen.push_back({e->parent, e->code});
    }
};

// Trace: moving u, which has no family, into g sends no notice. Moving u from g to f sends codes 1
// and 2 for g, and appends u after `other`. Passing a null family changes nothing. Passing a null
// unit detaches u from f, with one code 1 for f.
TEST_F(Accessors, set_units_family_moves_a_unit_with_its_old_familys_notifications)
{
    FamilyEvents events;
    sample.db->addChangeCallback(&FamilyEvents::record, &events);
    // The definition gives no relation a callback; this test asks for both notices.
    auto* relation = const_cast<RELATION_DESC*>(sample.db->getRelationDesc(s.relations.family2unit));
    // Index 0 selects the callback registered just above.
    relation->callbackIndex = 0;
    relation->notifyFlags = 3;

    const RecordHandle f = sample.add(s.tables.Families), g = sample.add(s.tables.Families);
    const RecordHandle u = sample.add(s.tables.Units), other = sample.add(s.tables.Units);
    sample.db->link(s.relations.family2unit, f, other);
    s.setUnitsFamily(g, u);
    EXPECT_TRUE(events.seen.empty()) << "a unit without a family leaves none";

    s.setUnitsFamily(f, u);
    EXPECT_EQ(sample.db->getParent(u, s.relations.family2unit), f);
    EXPECT_EQ(sample.db->firstChild(g, s.relations.family2unit), 0u);
    EXPECT_EQ(sample.db->firstChild(f, s.relations.family2unit), other);
    EXPECT_EQ(sample.db->nextChild(other, s.relations.family2unit), u) << "appended as the last child";
    EXPECT_EQ(events.seen, (std::vector<std::pair<RecordHandle, uint32_t>>{{g, 1}, {g, 2}}));

    events.seen.clear();
    s.setUnitsFamily(f, 0);
    EXPECT_TRUE(events.seen.empty());
    EXPECT_EQ(sample.db->getParent(u, s.relations.family2unit), f);

    s.setUnitsFamily(0, u);
    EXPECT_EQ(sample.db->getParent(u, s.relations.family2unit), 0u);
    EXPECT_EQ(sample.db->nextChild(other, s.relations.family2unit), 0u);
    EXPECT_EQ(events.seen, (std::vector<std::pair<RecordHandle, uint32_t>>{{f, 1}}));
}

// Two rounds show the stubs answer the same fixed values each time. The Players count and player
// 3's storage children stay as they were.
TEST_F(Accessors, simulation_entry_points_answer_their_fixed_values_and_change_nothing)
{
    const uint32_t before = sample.db->getRecordCount(s.tables.Players);
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(s.stubWorkWonder(7, 3, 0xdeadbeef));
        EXPECT_TRUE(s.stubConformNewResource(0, 99));
        EXPECT_EQ(s.transformResourceToUnit(s.getPlayer(3), 0x30000001), 0u);
        EXPECT_EQ(s.getAttackTarget(5), 0u);
        EXPECT_EQ(s.getJobOfPlayer(1, 2), 0u);
        s.stopFighting(s.getPlayer(2), s.getPlayer(12));
    }
    EXPECT_EQ(sample.db->getRecordCount(s.tables.Players), before);
    EXPECT_EQ(sample.db->firstChild(s.getPlayer(3), s.relations.player2storage), 0u);
}

} // namespace
