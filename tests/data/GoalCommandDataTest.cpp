// The goal commands on the database built from the packed sample data: every
// type they fix exists for each people, and each command runs once per people.
#include "fixtures/StartedEditorSession.h"
#include "game/session/RecordFields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Fixture on the started editor session; its two helpers report a missing properties record or a
// failed unit through non-fatal expectations, so one bad type does not stop the remaining rows
// from being checked.
struct GoalCommandsOnSampleData : StartedEditorSession {
    // The name of the type's properties record for the party; fails when there is none.
    std::string nameOf(uint32_t type, uint32_t party)
    {
        const RecordHandle properties = session->getPropsIDFromType(type, party, 0);
        EXPECT_NE(properties, 0u) << "type " << type << " of party " << party;
        const char* name = static_cast<const char*>(session->getRecordData(properties)) +
                           Fields::UnitProperties::Name.info.offset;
        // The length is bounded by the field's width, and the EXPECT_LT then demands a terminator
        // inside the field, so a name that fills every byte of it fails.
        const size_t length = strnlen(name, Fields::UnitProperties::Name.info.width);
        EXPECT_LT(length, Fields::UnitProperties::Name.info.width) << "type " << type;
        return std::string(name, length);
    }
    RecordHandle make(PlayerId owner, uint32_t type, uint32_t party, Point<int> at, uint32_t flags = 1)
    {
        // The properties record is looked up for the given party and slot 0. The flags default to
        // 1, and the palace and the inventions pass 0.
        const RecordHandle unit = session->newUnit(owner, session->getPropsIDFromType(type, party, 0), at, flags, 0);
        EXPECT_NE(unit, 0u) << "type " << type << " of party " << party;
        return unit;
    }
};

TEST_F(GoalCommandsOnSampleData, each_goal_command_runs_for_each_people)
{
    // Players are created cumulatively: party 1 makes player 4, party 2 makes 5 and party 3 makes
    // 6. So in party 1's pass player 4 is the only player, and all-enemies-killed(4) changes its
    // answer from "1" to "0" once 5 and 6 exist.
    for (uint32_t party : {1u, 2u, 3u}) {
        SCOPED_TRACE("party " + std::to_string(party));
        const PlayerId id = PlayerId(3 + party);
        const std::string p = std::to_string(id);
        const RecordHandle player = session->newPlayer(id, int(100 * party), "P", false, 1, 0, false);
        ASSERT_NE(player, 0u);
        ASSERT_EQ(session->getPartyTypeOfPlayer(player), party);
        // Each party's units sit 40 rows apart (y 40, 80, 120), so one party's units never share
        // cells with another's.
        const int y = int(40 * party);

        const RecordHandle palace = make(id, 82, party, {20, y}, 0);
        const RecordHandle store = make(id, 94, party, {30, y});
        // Five units of the resource named by type 11's party-0 record; the count-resources row
        // expects exactly this 5.
        ASSERT_NE(session->addResourceToUnit(store, session->findByNameIndex(nameOf(11, 0).c_str()), 5), 0u);
        make(id, 79, party, {22, y + 5});
        const RecordHandle settler = make(id, 45, party, {23, y + 5});
        // Base satisfaction 30 sits between the thresholds of the two motivation rows: under 31 it
        // counts, above 29 it counts too.
        writeField(session->database->getRecordData(settler), Fields::Units::BaseSatisfaction, uint8_t(30));
        const RecordHandle family = session->database->newRecord(session->tables.Families);
        session->setUnitsFamily(family, settler);
        // One invention per tech level, made at the origin with flags 0; the per-level loop below
        // expects exactly one at each level.
        for (uint32_t invention : {150u, 152u, 153u})
            make(id, invention, party, {0, 0}, 0);
        // Donation counts are 16-bit entries, two bytes apart; entry 11 holds 9, the answer of the
        // donated row for the resource nameOf(11, 0) names.
        writeField(static_cast<uint8_t*>(session->database->getRecordData(player)),
                   recordField<uint16_t>("Players", "", Fields::Players::DonationCountsOffset + 2 * 11),
                   uint16_t(9));
        const std::string worker = nameOf(46, party);
        const std::string settlerId = std::to_string(session->getUnitsObjectId(settler));
        const std::string palaceId = std::to_string(session->getUnitsObjectId(palace));

        const struct {
            std::string line;
            const char* answer;
        } rows[] = {
            {"count-employers(" + p + "," + nameOf(94, party) + ")", "1"},
            {"count-resources(" + p + "," + nameOf(11, 0) + ")", "5"},
            {"count-units-of-type(" + p + "," + worker + ")", "1"},
            {"count-units-of-class(" + p + ",1002)", "1"},
            {"count-buildings(" + p + ")", "1"},
            {"count-characters(" + p + ")", "2"},
            {"is-unit-at-target(" + settlerId + "," + palaceId + ")", "1"},
            {"is-someone-at-target(" + p + "," + palaceId + ")", "1"},
            {"diplomatic-state(" + p + ",12)", "war"},
            {"was-unit-destroyed(" + settlerId + ")", "0"},
            {"reached-techlvl(" + p + ")", "1"},
            {"has-reached-day()", "0"},
            {"reached-day-x(0)", "1"},
            {"destroy-opponent(" + p + ")", "0"},
            {"has-invented(" + p + "," + nameOf(150, party) + ")", "1"},
            {"count-char-total(" + p + ")", "2"},
            {"kill-all-units-of-type(" + p + "," + nameOf(82, party) + ")", "0"},
            // The settler at 30 and the apprentice at 0.
            {"count-units-under-motivation(" + p + ",31)", "2"},
            {"count-units-above-motivation(" + p + ",29)", "1"},
            {"all-enemies-killed(4)", party == 1 ? "1" : "0"},
            // The settler's, and the apprentice's, which came with it.
            {"count-families(" + p + ")", "2"},
            {"count-inventions-of-TL(" + p + ",3)", "1"},
            {"donated(" + p + "," + nameOf(11, 0) + ")", "9"},
            {"destroyRobberFortress()", "1"},
        };
        // EXPECT rather than ASSERT, so every failing row is reported with its own command line.
        for (const auto& row : rows)
            EXPECT_EQ(executeCommand(row.line), row.answer) << row.line;
        for (uint32_t level : {1u, 2u, 3u})
            EXPECT_EQ(executeCommand("count-inventions-of-TL(" + p + "," + std::to_string(level) + ")"), "1") << level;
        // Called only for the expectations inside nameOf: these types need a party record with a
        // terminated name.
        nameOf(155, party);
        nameOf(156, party);
    }
    nameOf(194, 5);
    // A robber unit of type 194 now exists, so destroyRobberFortress turns from the "1" it gave in
    // each party's pass to "0".
    make(RobberPlayer, 194, 5, {100, 100});
    EXPECT_EQ(executeCommand("destroyRobberFortress()"), "0");
}

} // namespace
