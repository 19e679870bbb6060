// The players dialog over the editor that the start lines bring up on the
// packed sample data, with players 4, 5 and 6 of two peoples: its working
// copies, their names, the controls and the write-back into the session; and
// on the packed sample mission, the tribes new players take.
#include "fixtures/PlayerDialogsRun.h"
#include "fixtures/SampleMissionEditor.h"
#include "fixtures/StartedEditor.h"
#include "functional/fs/StringTable.h"
#include "game/dialogs/EIGPlayer.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/EditorMenuBar.h"
#include "game/session/RecordFields.h"
#include "game/state/EIGMapView.h"
#include "game/ui/IGEdit.h"
#include "game/ui/IGListBox.h"
#include "game/ui/IGSlider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using types::Palace;
using types::Settler;

// Looks the dialog up by its fixed id under the editor root; it returns null when there is no
// editor environment, no such child, or a child of another type.
EIGPlayer* openPlayers()
{
    IGViewBase* root = editorEnvironment ? editorEnvironment->rootView() : nullptr;
    return root ? dynamic_cast<EIGPlayer*>(root->childFromID(PLAYERS_DIALOG_ID)) : nullptr;
}

// Players 4, 5 and 6 sit in state slots 1 to 3, with copy index = slot - 1, and hold tribes 100,
// 200 and 201.
struct PlayersDialog : StartedEditorState {
    void SetUp() override
    {
        StartedEditorState::SetUp();
        ASSERT_NE(editorEnvironment, nullptr);
        p4 = session->newPlayer(4, 100, "North", false, 1, 2, false);
        p5 = session->newPlayer(5, 200, "River", false, 1, 3, false);
        p6 = session->newPlayer(6, 201, "Lake", true, 1, 4, false);
        ASSERT_NE(p6, 0u);
        state->fillPlayerData();
        ASSERT_EQ(state->playerCount, 3);
    }
    void TearDown() override
    {
        // A dialog left open is deleted here, so it does not outlive the editor that owns its
        // root.
        if (EIGPlayer* open = find())
            delete open;
        StartedEditorState::TearDown();
    }
    EIGPlayer* find() const { return openPlayers(); }
    // Opened as the menu entry opens it.
    EIGPlayer& open()
    {
        // A temporary caption view with entry id 202 notifies the menu bar with code 2, as a
        // picked entry would.
        IGCaptionView entry(202, nullptr, {}, "");
        editorEnvironment->menuBar->onNotify(&entry, 2);
        EIGPlayer* dialog = find();
        EXPECT_NE(dialog, nullptr);
        return *dialog;
    }
    // These helpers return null when no control has that id; list and slider also return null when
    // the control is of another type.
    static IGViewBase* control(EIGPlayer& d, int32_t id) { return d.dialogRoot->childFromID(id); }
    static IGListBox* list(EIGPlayer& d, int32_t id) { return dynamic_cast<IGListBox*>(control(d, id)); }
    static IGSlider* slider(EIGPlayer& d, int32_t id) { return dynamic_cast<IGSlider*>(control(d, id)); }
    static std::string caption(EIGPlayer& d, int32_t id)
    {
        auto* view = dynamic_cast<IGCaptionView*>(control(d, id));
        return view ? view->caption : "<none>";
    }
    // The control tells the dialog what the user did, as the toolkit does.
    static void notify(EIGPlayer& d, int32_t id, int32_t code = 2) { d.onNotify(control(d, id), code); }
    // The selection is set first and code 10 sent afterwards, so the dialog reads the new row the
    // way it would after a user's pick.
    static void pick(EIGPlayer& d, int32_t id, int32_t index)
    {
        list(d, id)->setSelection(index);
        notify(d, id, 10);
    }
    // This is a linear scan of the Tribes table by tribe id; 0 means no such tribe.
    RecordHandle tribeRecord(uint16_t tribeId) const
    {
        DataBase& db = *session->database;
        for (RecordHandle t = db.firstRecord(session->tables.Tribes); t; t = db.nextRecord(session->tables.Tribes, t))
            if (readField(db.getRecordData(t), Fields::Tribes::TribeId) == tribeId)
                return t;
        return 0;
    }
    // The properties record is looked up from the type and the owner's party; each failure is
    // reported without stopping the test, and 0 is then returned.
    RecordHandle place(PlayerId owner, uint32_t type, Point<int> cell)
    {
        const RecordHandle properties =
            session->getPropsIDFromType(type, session->getPartyTypeOfPlayer(session->getPlayer(owner)), 0);
        EXPECT_NE(properties, 0u) << type;
        const RecordHandle unit = properties ? session->newUnit(owner, properties, cell, 1, 0) : 0;
        EXPECT_NE(unit, 0u) << type;
        return unit;
    }
    bool standing(ObjectId id) const
    {
        const ObjectEntry* object = session->mapStore.getObject(id);
        // The unit counts as standing only while its map object exists and lacks the Destroyed
        // flag.
        return object && !(object->flags & ObjectFlags::Destroyed);
    }
    std::string recordName(RecordHandle player) const
    {
        return readText(session->getRecordData(player), Fields::Players::Name);
    }
    // Reads the number after the first blank, so "Player 12" gives 12; std::stoi throws if no
    // digits follow.
    static int32_t numberIn(const std::string& name) { return std::stoi(name.substr(name.find(' ') + 1)); }

    RecordHandle p4 = 0, p5 = 0, p6 = 0;
};

TEST_F(PlayersDialog, names_become_non_empty_and_unique_within_their_field)
{
    // The last case treats the 63-byte name as full; 39 bytes plus at most seven marks is 46, so
    // the eight-names case is never cut.
    const std::string full63(63, 'x'), name39(39, 'n');
    struct Case {
        const char* what;
        std::vector<std::string> names, expected;
    };
    const Case cases[] = {
        {"case of A-Z ignored, later ones marked", {"Bob", "bob", "BOB"}, {"Bob", "bob_", "BOB__"}},
        {"empty becomes dots", {"", "..."}, {"...", "..._"}},
        {"a trailing blank counts", {"a", "a "}, {"a", "a "}},
        {"Latin-1 letters compare as bytes", {"\xE9", "\xC9"}, {"\xE9", "\xC9"}},
        {"eight equal names", std::vector<std::string>(8, name39),
         {name39, name39 + "_", name39 + "__", name39 + "___", name39 + "____", name39 + "_____",
          name39 + "______", name39 + "_______"}},
        {"a full name loses its last byte for the mark", {full63, full63}, {full63, full63.substr(0, 62) + "_"}},
    };
    EIGPlayer& d = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The copies are replaced outright and the count set to match, and isPlayerNameExisting
        // then runs over all of them; each later duplicate gets one more '_' than the one before,
        // so "Bob", "bob", "BOB" become "Bob", "bob_", "BOB__".
        d.tempPlayers.clear();
        for (const std::string& name : c.names) {
            d.tempPlayers.push_back(std::make_unique<PlayerData>());
            d.tempPlayers.back()->setName(name);
        }
        d.tempPlayerCount = int32_t(c.names.size());
        d.currentPlayer = 0;
        d.isPlayerNameExisting();
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(d.tempPlayers[i]->getName(), c.expected[i]) << i;
            EXPECT_LE(d.tempPlayers[i]->getName().size(), PLAYER_NAME_FIELD - 1);
        }
    }
}

TEST_F(PlayersDialog, opens_from_the_menu_on_the_edited_player_or_the_first)
{
    // actualPlayer is a 1-based slot while currentPlayer is a 0-based copy index, so slot 2 opens
    // on copy 1, River, with its row selected.
    state->actualPlayer = 2;
    EIGPlayer& d = open();
    EXPECT_EQ(d.tempPlayerCount, 3);
    EXPECT_EQ(d.currentPlayer, 1);
    EXPECT_EQ(list(d, EIGPlayer::PlayersId)->getSelection(), 1);
    EXPECT_EQ(d.playerItems.getItemText(2), "Lake");
    EXPECT_EQ(d.nameEdit->getText(), "River");
    EXPECT_EQ(list(d, EIGPlayer::ColoursId)->getSelection(), 3);
    // Eight colour rows, each of which needs a picture loaded.
    EXPECT_EQ(d.colourItems.getItemCount(), 8);
    EXPECT_EQ(d.colourItems.getItemText(7), "7");
    for (IGImageResourceBase* picture : d.colourPictures)
        EXPECT_NE(picture, nullptr);
    EXPECT_EQ(d.aiItems.getItemText(0), loadTableString(11216));
    EXPECT_EQ(d.raceItems.getItemCount(), 4) << "one per Parties record";
    EXPECT_FALSE(control(d, EIGPlayer::TakeoverId)->visible);
    EXPECT_FALSE(control(d, EIGPlayer::ScriptId)->visible);
    EXPECT_FALSE(control(d, EIGPlayer::GotoPalaceId)->visible) << "an infinite map";
    // The first dialog is deleted directly, so the second open starts with nothing left from it.
    delete &d;

    state->actualPlayer = 0;
    EXPECT_EQ(open().currentPlayer, 0) << "no player edited: the first copy";
}

TEST_F(PlayersDialog, the_fields_show_a_copy_and_read_it_back)
{
    struct Case {
        const char* what;
        int32_t reputation, colour, colourSelection, raceSelection, aiSelection;
        int32_t slider;
        const char* shown;
        int32_t readReputation, readColour;
        bool raceZero;
        int32_t readAI;
    };
    // The slider is held to 0..100 while the caption shows the raw value: 150 shows "150" with the
    // slider at 100 and is read back as 100. A colour selection of -1 reads back 255, a race
    // selection of -1 gives party 0, and AI row 0 reads back as isAI 1.
    const Case cases[] = {
        {"above the range", 150, 9, 9, 0, 1, 100, "150", 100, 9, false, 0},
        {"below the range", -5, 2, -1, -1, -1, 0, "-5", 0, 255, true, 0},
        {"computer", 73, 4, 4, 0, 0, 73, "73", 73, 4, false, 1},
    };
    EIGPlayer& d = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerData& copy = *d.tempPlayers[0];
        copy.reputation = c.reputation;
        copy.colour = uint8_t(c.colour);
        // The tribe is set to 100 before each reset, so the check after reading back shows that no
        // selection moves it.
        copy.tribe = tribeRecord(100);
        d.resetDialog(0, false);
        EXPECT_EQ(slider(d, EIGPlayer::ReputationId)->value, c.slider);
        EXPECT_EQ(caption(d, EIGPlayer::RepuOutId), c.shown);
        EXPECT_EQ(list(d, EIGPlayer::ColoursId)->getSelection(), c.colour);
        // The selections are set without any notification; dialogToEditPlayer is what reads them
        // into the copy.
        list(d, EIGPlayer::ColoursId)->setSelection(c.colourSelection);
        list(d, EIGPlayer::RacesId)->setSelection(c.raceSelection);
        list(d, EIGPlayer::IsAiId)->setSelection(c.aiSelection);
        d.dialogToEditPlayer(copy);
        EXPECT_EQ(copy.reputation, c.readReputation);
        EXPECT_EQ(copy.colour, c.readColour);
        EXPECT_EQ(copy.party == 0, c.raceZero);
        EXPECT_EQ(copy.tribe, tribeRecord(100)) << "the tribe is kept";
        EXPECT_EQ(copy.isAI, c.readAI);
    }

    PlayerData& copy = *d.tempPlayers[0];
    // The edit keeps 32 of the 40 bytes, and reading back stores only those 32.
    copy.setName(std::string(40, 'L'));
    d.resetDialog(0, false);
    EXPECT_EQ(d.nameEdit->getText(), std::string(32, 'L'));
    d.dialogToEditPlayer(copy);
    EXPECT_EQ(copy.getName(), std::string(32, 'L'));

    // Typed text is Latin-1 as the edit keeps it: what lies above becomes '?'.
    d.nameEdit->clearText();
    // Each character is inserted at the edit's current end; code 0x1000 from the name field then
    // copies the text into the copy and into its player list row.
    for (uint32_t ch : {uint32_t('Z'), uint32_t(0xE9), uint32_t(0x3A9)})
        d.nameEdit->insert(ch, d.nameEdit->length(), false);
    notify(d, EIGPlayer::NameId, 0x1000);
    EXPECT_EQ(copy.getName(), "Z\xE9?");
    EXPECT_EQ(d.playerItems.getItemText(0), "Z\xE9?");
}

TEST_F(PlayersDialog, new_players_are_numbered_for_the_run_and_take_the_first_free_tribe)
{
    EIGPlayer& d = open();
    // The starting number depends on earlier tests in the run, so only the steps between numbers
    // are checked, and the newest copy, index 4, becomes current.
    notify(d, EIGPlayer::NewPlayerId);
    notify(d, EIGPlayer::NewPlayerId);
    ASSERT_EQ(d.tempPlayerCount, 5);
    const int32_t first = numberIn(d.tempPlayers[3]->getName());
    EXPECT_EQ(d.tempPlayers[4]->getName(), "Player " + std::to_string(first + 1));
    EXPECT_EQ(d.currentPlayer, 4);
    // The copies hold 100, 200 and 201: the first tribe in table order that none holds.
    EXPECT_EQ(d.tempPlayers[3]->tribe, tribeRecord(300));
    EXPECT_EQ(d.tempPlayers[3]->party, session->database->getParent(tribeRecord(300), session->relations.Party2Tribe));
    // A new copy has no player record until OK writes it back.
    EXPECT_EQ(d.tempPlayers[3]->playerHandle, 0u);
    notify(d, EIGPlayer::CancelId);
    EXPECT_EQ(find(), nullptr);
    EXPECT_EQ(state->playerCount, 3);

    // Cancel did not rewind the counter, so the next name after first + 1 is first + 2.
    EIGPlayer& again = open();
    notify(again, EIGPlayer::NewPlayerId);
    EXPECT_EQ(again.tempPlayers[3]->getName(), "Player " + std::to_string(first + 2));
    // One added plus these four makes eight copies, and the next add is refused with a box whose
    // text reaches stderr.
    for (int i = 0; i < 4; ++i)
        notify(again, EIGPlayer::NewPlayerId);
    ASSERT_EQ(again.tempPlayerCount, 8);
    testing::internal::CaptureStderr();
    notify(again, EIGPlayer::NewPlayerId);
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find(loadTableString(11215)), std::string::npos) << shown;
    EXPECT_EQ(again.tempPlayerCount, 8);
    notify(again, EIGPlayer::NewPlayerId);
    notify(again, EIGPlayer::CancelId);
    EXPECT_EQ(open().tempPlayerCount, 3);
    notify(*find(), EIGPlayer::NewPlayerId);
    // The second dialog used first + 2 to first + 6 across its five accepted adds; the two refused
    // adds took none, so the next name is first + 7.
    EXPECT_EQ(find()->tempPlayers[3]->getName(), "Player " + std::to_string(first + 7))
        << "refused ninth players take no number";
}

TEST_F(PlayersDialog, a_new_player_without_a_free_tribe_gets_neither_tribe_nor_race)
{
    // Left: 100, 200 and 201 of the copies, and the three the session's own players keep.
    for (uint16_t tribe : {300, 101})
        ASSERT_NE(session->database->deleteRecord(tribeRecord(tribe), 0), 0) << tribe;
    // Only tribes already held by a copy or by the session's own players are left, so all four new
    // copies get tribe 0.
    EIGPlayer& d = open();
    for (int i = 0; i < 4; ++i)
        notify(d, EIGPlayer::NewPlayerId);
    ASSERT_EQ(d.tempPlayerCount, 7);
    for (int32_t i = 3; i < 7; ++i)
        EXPECT_EQ(d.tempPlayers[size_t(i)]->tribe, 0u) << i;
    // The earlier ones took the race the list still showed when they were read back.
    EXPECT_EQ(d.tempPlayers[6]->party, 0u);
    // With no race there are no tribes to list.
    EXPECT_EQ(d.tribeItems.getItemCount(), 0) << "no race: no tribes to list";
}

TEST_F(PlayersDialog, ok_removes_a_deleted_player_first_and_gives_its_id_to_a_new_one)
{
    // Player 5 (slot 2) gets a unit locked and a settler on the map, and player 6 (slot 3) gets a
    // building locked, so the test can follow where each lock goes after the reorder.
    const ObjectId settler = session->getUnitsObjectId(place(5, Settler, {60, 60}));
    state->players[2].lockedUnits = {45};
    state->players[3].lockedBuildings = {82};
    EIGPlayer& d = open();
    // Copy 1 is player 5; once it is deleted the new copy lands at index 2.
    pick(d, EIGPlayer::PlayersId, 1);
    notify(d, EIGPlayer::DelPlayerId);
    EXPECT_EQ(d.currentPlayer, 1) << "the same index names the next copy";
    notify(d, EIGPlayer::NewPlayerId);
    const std::string added = d.tempPlayers[2]->getName();
    // Output is captured around OK only, to find the line announcing player 5's destruction.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    notify(d, EIGPlayer::OkId);
    const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_EQ(find(), nullptr);
    EXPECT_NE(log.find("EIGPlayer: Player 5 is being destroyed...\n"), std::string::npos) << log;
    EXPECT_FALSE(standing(settler));
    // Player 5 was removed first, so its id is free and the new copy takes it, starting at tech
    // level 1.
    const RecordHandle newFive = session->getPlayer(5);
    ASSERT_NE(newFive, 0u);
    EXPECT_EQ(recordName(newFive), added);
    EXPECT_EQ(session->getTechlevel(newFive), 1);
    ASSERT_EQ(state->playerCount, 3);
    // After OK the slots hold p4, p6 and the new player 5, and the current slot is the last one.
    EXPECT_EQ(state->actualPlayer, 3);
    const RecordHandle order[] = {p4, p6, newFive};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(state->players[size_t(i + 1)].playerHandle, order[i]) << i;
    // Lock lists stay with their player, not with the slot.
    EXPECT_EQ(state->players[2].lockedBuildings, std::vector<uint16_t>{82});
    EXPECT_TRUE(state->players[2].lockedUnits.empty());
    EXPECT_TRUE(state->players[3].lockedBuildings.empty());
}

TEST_F(PlayersDialog, ok_relinks_a_new_tribe_and_re_creates_a_player_of_another_race)
{
    const ObjectId north = session->getUnitsObjectId(place(4, Settler, {50, 50}));
    const ObjectId river = session->getUnitsObjectId(place(5, Settler, {52, 52}));
    const uint8_t reputationBefore = readField(session->getRecordData(p4), Fields::Players::Reputation);
    // The start position is converted to whole cells: 100.7 becomes 100, and 70000 is limited to
    // 65535.
    state->players[1].startPos = {100.7f, 70000.0f};
    // The dialog always clears the take-over flag.
    void* data4 = session->database->getRecordData(p4);
    // The flag is set in the record and fillPlayerData runs again, so the copy starts with it set.
    writeField(data4, Fields::Players::PlayerFlags,
               uint16_t(readField(data4, Fields::Players::PlayerFlags) | Fields::Players::Unlisted));
    state->fillPlayerData();
    EIGPlayer& d = open();
    // Player 4: the people's other tribe, computer, a case-only rename, settings.
    pick(d, EIGPlayer::PlayersId, 0);
    ASSERT_EQ(d.tribeItems.getItemCount(), 2) << "its own tribe and the people's other one";
    list(d, EIGPlayer::TribesId)->setSelection(1);
    list(d, EIGPlayer::IsAiId)->setSelection(0);
    // This case-only rename is the only copy with that name, so no mark is added even though
    // duplicate checks ignore case.
    d.nameEdit->setTextString("NORTH", true);
    // The slider and colour list are set directly; they reach the copy when picking copy 1 reads
    // the controls back.
    slider(d, EIGPlayer::ReputationId)->value = 80;
    list(d, EIGPlayer::ColoursId)->setSelection(6);
    // Player 5: another race; its first tribe that no player holds.
    pick(d, EIGPlayer::PlayersId, 1);
    // Race row 2 gives copy 1 that race's first unheld tribe, 300.
    pick(d, EIGPlayer::RacesId, 2);
    EXPECT_EQ(d.tempPlayers[1]->tribe, tribeRecord(300));
    notify(d, EIGPlayer::OkId);

    // Player 4 keeps its record: the tribe link is swapped and its settler still stands.
    EXPECT_EQ(session->getPlayer(4), p4);
    EXPECT_EQ(session->database->firstChild(p4, session->relations.player2tribe), tribeRecord(101));
    EXPECT_TRUE(standing(north));
    EXPECT_EQ(recordName(p4), "NORTH");
    const uint16_t flags = readField(session->getRecordData(p4), Fields::Players::PlayerFlags);
    EXPECT_TRUE(flags & Fields::Players::AiPlayer);
    EXPECT_FALSE(flags & Fields::Players::Unlisted);
    EXPECT_EQ(readField(session->getRecordData(p4), Fields::Players::StartX), 100);
    EXPECT_EQ(readField(session->getRecordData(p4), Fields::Players::StartY), 65535) << "clamped";
    EXPECT_EQ(state->players[1].reputation, 80);
    EXPECT_EQ(state->players[1].colour, 6);
    EXPECT_EQ(readField(session->getRecordData(p4), Fields::Players::Reputation), reputationBefore)
        << "reputation goes to the entry only";

    // Player 5 gets a new record for the new race, at tech level 1 and with its old name; the old
    // record's settler is gone.
    const RecordHandle five = session->getPlayer(5);
    EXPECT_EQ(state->players[2].playerHandle, five);
    EXPECT_EQ(session->database->firstChild(five, session->relations.player2tribe), tribeRecord(300));
    EXPECT_EQ(session->getTechlevel(five), 1);
    EXPECT_FALSE(standing(river));
    EXPECT_EQ(recordName(five), "River");
}

TEST_F(PlayersDialog, cancel_changes_nothing_and_no_copy_hides_the_fields)
{
    state->documentKind = DOCUMENT_MISSION;
    EIGPlayer& d = open();
    EXPECT_TRUE(control(d, EIGPlayer::GotoPalaceId)->visible) << "a mission with a current copy";
    // Three deletes remove every copy; the fourth, with nothing left, leaves no current copy,
    // which is -1.
    for (int i = 0; i < 3; ++i)
        notify(d, EIGPlayer::DelPlayerId);
    notify(d, EIGPlayer::DelPlayerId);
    EXPECT_EQ(d.currentPlayer, -1);
    EXPECT_EQ(d.playerItems.getItemCount(), 0);
    for (int32_t id = 105; id <= 120; ++id)
        if (IGViewBase* field = control(d, id)) {
            EXPECT_FALSE(field->visible) << id;
            EXPECT_FALSE(field->active) << id;
        }
    EXPECT_TRUE(control(d, EIGPlayer::NewPlayerId)->visible);
    // Go-to-palace is sent with no current copy, then Cancel, and the session's players stay as
    // they were.
    notify(d, EIGPlayer::GotoPalaceId);
    notify(d, EIGPlayer::CancelId);
    EXPECT_EQ(state->playerCount, 3);
    EXPECT_EQ(session->getPlayer(5), p5);
    EXPECT_EQ(state->players[3].getName(), "Lake");
}

TEST_F(PlayersDialog, switching_a_scripted_player_drops_its_script_with_one_box)
{
    // Slot 2 is player 5, so copy 1 carries the script.
    state->players[2].scriptChosen = 1;
    state->players[2].setScriptFileName("euhu_01.cs");
    EIGPlayer& d = open();
    pick(d, EIGPlayer::PlayersId, 1);
    EXPECT_EQ(caption(d, EIGPlayer::ScriptOutId), "euhu_01.cs");
    testing::internal::CaptureStderr();
    // Choosing AI row 0, the computer, drops the script; the box's texts reach stderr, and both
    // table strings must appear in that one capture.
    pick(d, EIGPlayer::IsAiId, 0);
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_EQ(d.currentPlayer, 0) << "the first copy is current after the box";
    EXPECT_EQ(d.tempPlayers[1]->scriptChosen, 0);
    EXPECT_EQ(d.tempPlayers[1]->getScriptFileName(), "");
    EXPECT_EQ(d.tempPlayers[1]->isAI, 1);
    EXPECT_NE(shown.find(loadTableString(41638)), std::string::npos) << shown;
    EXPECT_NE(shown.find(loadTableString(60115)), std::string::npos) << shown;
}

TEST_F(PlayersDialog, go_to_palace_scrolls_to_the_palace_cell_in_map_pixels)
{
    // The palace is placed for player 4, and the document becomes a mission so that go-to-palace
    // has a target.
    place(4, Palace, {40, 77});
    state->documentKind = DOCUMENT_MISSION;
    EIGPlayer& d = open();
    pick(d, EIGPlayer::PlayersId, 0);
    notify(d, EIGPlayer::GotoPalaceId);
    EIGMapView* view = state->getMapView();
    ASSERT_NE(view, nullptr);
    // These are the expected scroll values for cell (40, 77).
    EXPECT_FLOAT_EQ(view->scrollPosition[0], 18752.0f);
    EXPECT_FLOAT_EQ(view->scrollPosition[1], 3744.0f);
    EXPECT_EQ(find(), &d) << "the dialog stays open";

    // The new copy is current and has no player record yet; the scroll is set to 1.0 first so that
    // any move would show.
    notify(d, EIGPlayer::NewPlayerId);
    view->scrollPosition[0] = 1.0f;
    notify(d, EIGPlayer::GotoPalaceId);
    EXPECT_EQ(view->scrollPosition[0], 1.0f) << "a copy without a player goes nowhere";
}

// The packed sample mission, players 4 "Aldric" (tribe 100) and 5 "Brenna" (200).
struct SampleMissionPlayers : SampleMissionEditor {
    // Deleting null does nothing, so this is fine when no dialog is open; notify and pick below
    // need one to be open.
    void TearDown() override
    {
        delete openPlayers();
        SampleMissionEditor::TearDown();
    }
    void notify(int32_t id, int32_t code = 2) { PlayersDialog::notify(*openPlayers(), id, code); }
    void pick(int32_t id, int32_t index) { PlayersDialog::pick(*openPlayers(), id, index); }
    // Gives 0 when there is no tribe; heldTribe gives -1 when there is no player record and 0 for
    // a player with no tribe.
    int tribeNumber(RecordHandle tribe) const
    {
        return tribe ? int(readField(session->getRecordData(tribe), Fields::Tribes::TribeId)) : 0;
    }
    int heldTribe(RecordHandle player) const
    {
        return player ? tribeNumber(session->database->firstChild(player, session->relations.player2tribe)) : -1;
    }
};

TEST_F(SampleMissionPlayers, new_players_take_the_peoples_free_tribes_and_then_none)
{
    DataBase& db = *session->database;
    EIGPlayer* opened = playerdialogs::openFromMenu<EIGPlayer>(202);
    ASSERT_NE(opened, nullptr);
    EIGPlayer& d = *opened;
    ASSERT_EQ(d.tempPlayerCount, 2);
    ASSERT_EQ(tribeNumber(d.tempPlayers[0]->tribe), 100);
    ASSERT_EQ(tribeNumber(d.tempPlayers[1]->tribe), 200);
    // Players 6 to 11; never the animals' 401, the resources' 402 or the robbers' 501.
    const int expected[] = {300, 101, 201, 0, 0, 0};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        notify(EIGPlayer::NewPlayerId);
        ASSERT_EQ(d.tempPlayerCount, 3 + i);
        const PlayerData& copy = *d.tempPlayers.back();
        EXPECT_EQ(tribeNumber(copy.tribe), expected[i]);
        EXPECT_EQ(copy.party, copy.tribe ? db.getParent(copy.tribe, session->relations.Party2Tribe) : 0u);
        // The tribe list shows the new copy's tribe chosen; a copy without one gets an empty list.
        const int32_t chosen = dynamic_cast<IGListBox*>(d.dialogRoot->childFromID(EIGPlayer::TribesId))->getSelection();
        if (copy.tribe) {
            ASSERT_GE(chosen, 0);
            ASSERT_LT(chosen, d.tribeItems.getItemCount());
            EXPECT_EQ(d.tribeItems.getItemText(chosen),
                      loadTableString(readField(session->getRecordData(copy.tribe), Fields::Tribes::TextId)));
        } else {
            EXPECT_EQ(d.tribeItems.getItemCount(), 0);
        }
    }
    notify(EIGPlayer::OkId);
    ASSERT_EQ(openPlayers(), nullptr);
    // OK turns the six copies into players 6 to 11, and a party exists exactly where a tribe was
    // given.
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const RecordHandle player = session->getPlayer(PlayerId(6 + i));
        ASSERT_NE(player, 0u);
        EXPECT_EQ(heldTribe(player), expected[i]);
        EXPECT_EQ(session->getPlayersParty(player) != 0, expected[i] != 0) << "a people to build for";
    }
    // The special players keep their own tribes after OK.
    EXPECT_EQ(heldTribe(session->getPlayer(AnimalPlayer)), 401);
    EXPECT_EQ(heldTribe(session->getPlayer(ResourcePlayer)), 402);
    EXPECT_EQ(heldTribe(session->getPlayer(RobberPlayer)), 501);
}

TEST_F(SampleMissionPlayers, the_robbers_race_offers_no_tribe_and_gives_none_on_reading_back)
{
    DataBase& db = *session->database;
    int32_t robbers = -1, position = 0;
    // This finds the race row whose first tribe is 501, counting rows in the order the scan walks
    // them.
    for (RecordHandle race = db.firstRecord(session->tables.Parties); race; race = db.nextChild(race, 0), ++position)
        if (db.firstChild(race, session->relations.Party2Tribe) &&
            tribeNumber(db.firstChild(race, session->relations.Party2Tribe)) == 501)
            robbers = position;
    ASSERT_GE(robbers, 0);
    EIGPlayer* opened = playerdialogs::openFromMenu<EIGPlayer>(202);
    ASSERT_NE(opened, nullptr);
    EIGPlayer& d = *opened;
    pick(EIGPlayer::PlayersId, 0);
    pick(EIGPlayer::RacesId, robbers);
    EXPECT_EQ(d.tribeItems.getItemCount(), 0);
    // Away to the other player and back: the controls are read into the copy and shown again.
    pick(EIGPlayer::PlayersId, 1);
    pick(EIGPlayer::PlayersId, 0);
    EXPECT_EQ(d.tempPlayers[0]->tribe, 0u);
    EXPECT_EQ(d.tribeItems.getItemCount(), 0);
}

} // namespace
