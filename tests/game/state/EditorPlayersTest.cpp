// The editor state's player records, document record and document kind over
// the session that the start lines build on the packed sample data.
#include "fixtures/StartedEditor.h"
#include "functional/fs/StringTable.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/EditorToolBar.h"
#include "game/state/IGPlayEnvironment.h"
#include "game/core/LevelOfDetail.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct EditorPlayers : StartedEditorState {
    // Scans the Tribes table for a matching TribeId and returns that record, or 0 when no tribe
    // has the id.
    RecordHandle tribeRecord(uint16_t tribeId)
    {
        DataBase& db = *session->database;
        for (RecordHandle t = db.firstRecord(session->tables.Tribes); t; t = db.nextRecord(session->tables.Tribes, t))
            if (readField(db.getRecordData(t), Fields::Tribes::TribeId) == tribeId)
                return t;
        return 0;
    }

    // True only for an object that still exists on the map and is not flagged destroyed.
    bool standing(ObjectId id) const
    {
        const ObjectEntry* object = session->mapStore.getObject(id);
        return object && !(object->flags & ObjectFlags::Destroyed);
    }
};

TEST_F(EditorPlayers, fill_takes_players_4_to_11_in_table_order_and_prepares_free_slots)
{
    ASSERT_EQ(state->playerCount, 0) << "the start lines saw players 2, 3 and 12 only";
    // An unlisted player: bit 9 of its flags.
    const RecordHandle p4 = session->newPlayer(4, 100, "North", false, 1, 2, true);
    const RecordHandle p5 = session->newPlayer(5, 200, "River", true, 1, 7, false);
    ASSERT_NE(p4, 0u);
    ASSERT_NE(p5, 0u);
    // Stale values are set before the fill: an actual player, a template in record 1 and a start
    // position in record 2. The fill resets the first two and keeps the third.
    state->actualPlayer = 2;
    state->players[1].knightTemplates.push_back(KnightTemplate{});
    state->players[2].startPos = {10.0f, 20.0f};
    state->fillPlayerData();

    EXPECT_EQ(state->playerCount, 2);
    EXPECT_EQ(state->actualPlayer, 0);
    const PlayerData& resources = state->players[0];
    // Record 0 is always the resource player, named by string 5400 and given no tribe.
    EXPECT_EQ(resources.playerHandle, session->getPlayer(ResourcePlayer));
    EXPECT_EQ(resources.getName(), loadTableString(5400));
    EXPECT_EQ(resources.tribe, 0u);

    struct Real {
        RecordHandle handle;
        const char* name;
        uint16_t tribeId;
        int32_t isAI;
        uint8_t statusFlag;
        uint8_t colour;
    };
    // Expected values for records 1 and 2, in the order the players were made.
    const Real real[] = {{p4, "North", 100, 0, 1, 2}, {p5, "River", 200, 1, 0, 7}};
    for (int i = 0; i < 2; ++i) {
        const PlayerData& record = state->players[i + 1];
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(record.playerHandle, real[i].handle);
        EXPECT_EQ(record.getName(), real[i].name);
        EXPECT_EQ(record.tribe, tribeRecord(real[i].tribeId));
        EXPECT_EQ(record.party, session->getPlayersParty(real[i].handle));
        EXPECT_NE(record.party, 0u);
        EXPECT_EQ(record.isAI, real[i].isAI);
        EXPECT_EQ(record.statusFlag, real[i].statusFlag);
        EXPECT_EQ(record.colour, real[i].colour);
    }
    EXPECT_TRUE(state->players[1].knightTemplates.empty());
    EXPECT_EQ(state->players[2].startPos.x, 10.0f) << "a real player keeps its start position";

    // Tribe 300 is the first that no player owns.
    const PlayerData& firstFree = state->players[3];
    EXPECT_EQ(firstFree.playerHandle, 0u);
    EXPECT_EQ(firstFree.getName(), "Player3");
    EXPECT_EQ(firstFree.tribe, tribeRecord(300));
    EXPECT_EQ(firstFree.party, session->database->getParent(tribeRecord(300), session->relations.Party2Tribe));
    EXPECT_NE(firstFree.party, 0u);
    // Then the second tribes of the first two peoples; the slots after them find none.
    const RecordHandle laterTribes[] = {tribeRecord(101), tribeRecord(201), 0, 0, 0};
    for (int slot = 4; slot <= 8; ++slot) {
        SCOPED_TRACE(slot);
        const RecordHandle tribe = laterTribes[slot - 4];
        EXPECT_EQ(state->players[slot].getName(), "Player" + std::to_string(slot));
        EXPECT_EQ(state->players[slot].tribe, tribe);
        EXPECT_EQ(state->players[slot].party,
                  tribe ? session->database->getParent(tribe, session->relations.Party2Tribe) : 0u);
        EXPECT_EQ(state->players[slot].startPos.x, DEFAULT_START_X);
        EXPECT_EQ(state->players[slot].startPos.y, DEFAULT_START_Y);
    }
    // Player 5 sits in record 2. The resource player and a 0 handle both get -1, although record 0
    // holds the resource player.
    EXPECT_EQ(state->getPlayerIndex(p5), 2);
    EXPECT_EQ(state->getPlayerIndex(session->getPlayer(ResourcePlayer)), -1) << "record 0 is never answered";
    EXPECT_EQ(state->getPlayerIndex(0), -1) << "every real record has a handle";
}

TEST_F(EditorPlayers, the_game_clock_stands_at_500_seconds)
{
    // Speed 1 and time 7 are set first, so that only the fill can have moved the clock to the
    // editor's time.
    session->gameClock->setSpeed(1.0);
    session->gameClock->setTime(7.0);
    state->fillPlayerData();
    const double first = session->gameClock->getTime();
    EXPECT_DOUBLE_EQ(first, EDITOR_GAME_TIME);
    // Busy-waits 20 ms on the time provider; the clock must still read the editor's time
    // afterwards.
    const double until = constantTimeProvider.getTime() + 0.02;
    while (constantTimeProvider.getTime() < until) {
    }
    EXPECT_DOUBLE_EQ(session->gameClock->getTime(), EDITOR_GAME_TIME);
}

TEST_F(EditorPlayers, a_session_without_the_resource_player_leaves_record_0_without_handle)
{
    session->players[ResourcePlayer] = 0;
    // A stale handle in record 0 must be overwritten with 0, while the name stays string 5400.
    state->players[0].playerHandle = 99;
    state->fillPlayerData();
    EXPECT_EQ(state->players[0].playerHandle, 0u);
    EXPECT_EQ(state->players[0].getName(), loadTableString(5400));
}

TEST_F(EditorPlayers, eight_players_fill_every_record_and_a_ninth_is_ignored)
{
    // The sample data has three peoples' tribes: the rest of the players go without one.
    for (PlayerId id = 4; id <= 11; ++id)
        ASSERT_NE(session->newPlayer(id, id <= 6 ? 100 * (id - 3) : 0, "P" + std::to_string(id), false, 1, 0, false),
                  0u);
    state->fillPlayerData();
    EXPECT_EQ(state->playerCount, 8);
    // Record r holds player r + 3, for r from 1 to 8.
    for (int record = 1; record <= 8; ++record)
        EXPECT_EQ(session->getPlayerId(state->players[record].playerHandle), PlayerId(record + 3)) << record;
}

TEST_F(EditorPlayers, choosing_the_actual_player_moves_a_shown_fog_of_war)
{
    session->newPlayer(4, 100, "North", false, 1, 0, false);
    session->newPlayer(5, 200, "River", false, 1, 0, false);
    state->fillPlayerData();
    struct Case {
        uint8_t fogBefore;
        uint8_t record;
        int32_t actual;
        uint8_t fogAfter;
        bool logged;
    };
    // A non-zero fog follows the chosen record as player record + 3; for example, record 3 gives
    // fog 6. Record 0, and record 9 past the last record, are refused with a log line and leave
    // both values unchanged.
    const Case cases[] = {
        {0, 2, 2, 0, false},  // no fog stays none
        {5, 3, 3, 6, false},  // a free slot is accepted; the fog follows it
        {4, 0, 1, 4, true},   // the resource player is refused
        {4, 9, 1, 4, true},   // past the last record
        {11, 1, 1, 4, false},
    };
    state->actualPlayer = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.record));
        // Before a refused case, the actual player is reset to 1, so the check shows that the
        // refusal left it there.
        if (c.logged)
            state->actualPlayer = 1;
        setFogOfWarPlayer(c.fogBefore);
        // The refusal is reported only on stderr, so stderr is captured around each call.
        testing::internal::CaptureStderr();
        state->setActualPlayer(c.record);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(state->actualPlayer, c.actual);
        EXPECT_EQ(getFogOfWarPlayer(), c.fogAfter);
        EXPECT_EQ(log.find("<EditInGameState> setActualPlayer: invalid player") != std::string::npos, c.logged) << log;
    }
    // The fog is reset to 0 so that it does not leak into later tests.
    setFogOfWarPlayer(0);
}

TEST_F(EditorPlayers, the_animal_player_is_no_actual_player)
{
    // Record 1 is pointed at the animal player before the actual player is chosen.
    state->players[1].playerHandle = session->getPlayer(AnimalPlayer);
    state->actualPlayer = 0;
    testing::internal::CaptureStderr();
    state->setActualPlayer(1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "<EditInGameState> setActualPlayer: invalid player - ignoring..\n"),
              std::string::npos);
    EXPECT_EQ(state->actualPlayer, 0);
}

TEST_F(EditorPlayers, set_document_replaces_the_three_texts)
{
    state->setDocument("/tmp/a.ca", "A map", "sav0");
    EXPECT_EQ(state->filePath, "/tmp/a.ca");
    EXPECT_EQ(state->mapName, "A map");
    EXPECT_EQ(state->saveSlot, "sav0");
    // Empty texts are accepted and replace the old ones as well.
    state->setDocument("", "", "");
    EXPECT_TRUE(state->filePath.empty() && state->mapName.empty() && state->saveSlot.empty());
}

TEST_F(EditorPlayers, the_document_kind_switches)
{
    // Units of every owner: the switch to an infinite map takes those of the
    // robbers and the players only.
    session->newPlayer(4, 100, "North", false, 1, 0, false);
    state->fillPlayerData();
    const RecordHandle person = session->getPropsIDFromType(45, 1, 0);
    const RecordHandle vein = session->getPropsIDFromType(190, 0, 0);
    ASSERT_NE(person, 0u);
    ASSERT_NE(vein, 0u);
    struct Unit {
        PlayerId owner;
        RecordHandle properties;
        bool survives;
    };
    // The units belong to players 4 and 12, player 2, and the resource player 3, on cells x 20,
    // 26, 32 and 38 of row 30.
    const Unit units[] = {{4, person, false}, {12, person, false}, {2, person, true}, {3, vein, true}};
    std::vector<ObjectId> ids;
    for (size_t i = 0; i < std::size(units); ++i) {
        const RecordHandle unit =
            session->newUnit(units[i].owner, units[i].properties, Point<int>{int(20 + 6 * i), 30}, 1, 0);
        ASSERT_NE(unit, 0u) << i;
        const Point<int> cell{int(20 + 6 * i), 30};
        // A resource is tracked by its map resource id on the cell, because its unit record does
        // not give the object.
        ids.push_back(units[i].owner == ResourcePlayer ? session->getMapResourceId(cell) : session->getUnitsObjectId(unit));
    }
    auto setTexts = [&] { state->setDocument("p", "n", "s"); };

    setTexts();
    // The document starts as an infinite map, so this call changes nothing.
    state->setEditorMode(DOCUMENT_INFINITE_MAP);
    EXPECT_EQ(state->filePath, "p") << "the kind it has already: nothing changes";
    state->setEditorMode(DOCUMENT_MISSION);
    EXPECT_EQ(state->documentKind, DOCUMENT_MISSION);
    EXPECT_TRUE(state->filePath.empty() && state->mapName.empty() && state->saveSlot.empty());
    for (ObjectId id : ids)
        EXPECT_NE(session->mapStore.getObject(id), nullptr) << "every unit stays on the way to a mission";

    setTexts();
    // Switching to the kind it already has keeps the texts, as shown by mapName.
    state->setEditorMode(DOCUMENT_MISSION);
    EXPECT_EQ(state->mapName, "n");
    // Filled with mission data, so that the switch back can be seen to clear all of it.
    state->players[1].knightTemplates.push_back(KnightTemplate{});
    state->mission.blockA[3] = 9;
    state->mission.blockB[0] = 9;
    MissionCondition& condition = state->mission.conditions[2];
    state->mission.conditionIndex = 2;
    for (int i = 0; i < 3; ++i)
        MissionCondition::addGoal(condition.singleGoals, GoalAtom{});
    for (int i = 0; i < 2; ++i)
        MissionCondition::addGoal(condition.combinedGoals, GoalAtom{});
    condition.singleGoals.text = "a";
    condition.combinedGoals.text = "b";
    state->mission.shortText = "short";

    // Switching back to an infinite map clears the texts, removes the units of players 4 and 12,
    // and clears the knight templates and the mission data.
    state->setEditorMode(DOCUMENT_INFINITE_MAP);
    EXPECT_EQ(state->documentKind, DOCUMENT_INFINITE_MAP);
    EXPECT_TRUE(state->filePath.empty() && state->mapName.empty() && state->saveSlot.empty());
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(standing(ids[i]), units[i].survives)
            << "owner " << int(units[i].owner);
    EXPECT_TRUE(state->players[1].knightTemplates.empty());
    EXPECT_TRUE(condition.singleGoals.atoms.empty() && condition.combinedGoals.atoms.empty());
    EXPECT_TRUE(condition.singleGoals.text.empty() && condition.combinedGoals.text.empty());
    EXPECT_EQ(state->mission.conditionIndex, 0);
    EXPECT_EQ(state->mission.missionId(), "mission-0");
    for (size_t i = 0; i < MISSION_BLOCK_A; ++i) {
        // The ten bytes at MISSION_ID_OFFSET hold the new mission id "mission-0"; every other byte
        // of block A must be zero.
        if (i < MISSION_ID_OFFSET || i >= MISSION_ID_OFFSET + 10) {
            ASSERT_EQ(state->mission.blockA[i], 0) << i;
        }
    }
    for (uint8_t byte : state->mission.blockB)
        ASSERT_EQ(byte, 0);
    EXPECT_FALSE(state->mission.shortText.has_value());
}

} // namespace

namespace {

TEST_F(EditorPlayers, a_second_start_leaves_one_editor_frame)
{
    ASSERT_NE(editorEnvironment, nullptr) << "beginning the editor opened its frame";
    ASSERT_NE(editorEnvironment->toolBar, nullptr);
    // The guard tracks whether the first frame's toolbar view still exists after the restart.
    ViewLifeGuard firstBar(editorEnvironment->toolBar);
    testing::internal::CaptureStderr();
    executeCommand("start ()");
    // The restart's stderr output is captured and then discarded.
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(firstBar.alive()) << "the first frame's bars are gone";
    ASSERT_NE(editorEnvironment, nullptr);
    EXPECT_NE(editorEnvironment->toolBar, nullptr);
    // The new frame's screen rect matches the width of the state's root view.
    EXPECT_EQ(editorScreenRect.width, state->getRootView()->rect.width);
}

} // namespace
