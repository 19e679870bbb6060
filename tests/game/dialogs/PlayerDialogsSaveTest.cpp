// The four player dialogs used one after the other on a mission, as a user
// would, then the document saved and loaded back: the new player, the locks,
// the peace and the inventions are all in the file.
#include "fixtures/PlayerDialogsRun.h"
#include "fixtures/StartedEditor.h"
#include "fixtures/TempFolder.h"
#include "functional/fs/StringTable.h"
#include "game/dialogs/EIGDiplomatie.h"
#include "game/dialogs/EIGLockDialog.h"
#include "game/dialogs/EIGOptions.h"
#include "game/dialogs/EIGPlayer.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/EditorMenuBar.h"
#include "game/session/RecordFields.h"
#include "game/state/MapFiles.h"
#include "game/ui/IGEdit.h"
#include "game/ui/IGListBox.h"
#include "zk3archive/Archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct PlayerDialogsSave : StartedEditorState {
    void SetUp() override
    {
        StartedEditorState::SetUp();
        ASSERT_NE(editorEnvironment, nullptr);
        p4 = session->newPlayer(4, 100, "North", false, 1, 2, false);
        p5 = session->newPlayer(5, 200, "River", false, 1, 3, false);
        ASSERT_NE(p5, 0u);
        state->fillPlayerData();
        state->setEditorMode(DOCUMENT_MISSION);
        // Relation 1 between players 4 and 5 is the starting value that the diplomacy dialog is
        // meant to change.
        session->setDiplomaticRelation(p4, p5, 1);
        state->players[1].lockedBuildings = {playerdialogs::House};
        state->actualPlayer = 1;
    }
    // EXPECT_NE is used rather than ASSERT_NE because gtest's ASSERT macros can only be used in
    // functions that return void.
    template <typename Dialog>
    Dialog& open(int32_t entryId)
    {
        Dialog* found = playerdialogs::openFromMenu<Dialog>(entryId);
        EXPECT_NE(found, nullptr) << entryId;
        return *found;
    }
    template <typename Dialog>
    static void notify(Dialog& d, int32_t id, int32_t code)
    {
        // Unlike a bare sender, this is the dialog's real control found by id, so the dialog can
        // read that control's current state.
        d.onNotify(d.dialogRoot->childFromID(id), code);
    }
    // Selects the first row whose text matches exactly and sends the list's code 10; if no row
    // matches, a failure is added and nothing is selected.
    template <typename Dialog>
    static void pickRow(Dialog& d, int32_t listId, const IGListItemStore& items, const std::string& text)
    {
        for (int32_t i = 0; i < items.getItemCount(); ++i)
            if (items.getItemText(i) == text) {
                dynamic_cast<IGListBox*>(d.dialogRoot->childFromID(listId))->setSelection(i);
                notify(d, listId, 10);
                return;
            }
        ADD_FAILURE() << "no row " << text;
    }
    RecordHandle p4 = 0, p5 = 0;
    TempFolder folder;
};

TEST_F(PlayerDialogsSave, what_the_dialogs_set_is_saved_and_loaded_back)
{
    EIGPlayer& players = open<EIGPlayer>(202);
    // A new copy, named through the real edit, is picked up on 0x1000 and then written back on OK:
    // 2 + 1 = 3 players.
    notify(players, EIGPlayer::NewPlayerId, 2);
    players.nameEdit->setTextString("Ann", true);
    notify(players, EIGPlayer::NameId, 0x1000);
    notify(players, EIGPlayer::OkId, 2);
    ASSERT_EQ(state->playerCount, 3);
    // OK moves actualPlayer (the players test sees 3 after adding a player), so it is set back to
    // slot 1 for the dialogs that follow.
    state->actualPlayer = 1;

    EIGLockDialog& locks = open<EIGLockDialog>(205);
    // The row's text comes from the string table, so the test follows whatever that table holds.
    pickRow(locks, EIGLockDialog::LockedListId, locks.lockItems, loadTableString(20033));
    notify(locks, EIGLockDialog::OkId, 2);

    EIGDiplomatie& diplomacy = open<EIGDiplomatie>(203);
    // A row of the other list reads as the player's name, " - ", then a table string.
    pickRow(diplomacy, EIGDiplomatie::OtherListId, diplomacy.otherItems,
            std::string("River - ") + loadTableString(41131));
    notify(diplomacy, EIGDiplomatie::OkId, 2);

    EIGOptions& options = open<EIGOptions>(204);
    // The invention is made by a direct call rather than through a control.
    options.makeInvention(playerdialogs::Goldsmith);
    notify(options, EIGOptions::OkId, 2);

    const std::filesystem::path file = folder.path() / "saved.ca";
    {
        // An empty archive is created and committed at this path first, and saveZK3Map is then
        // given the same path.
        ArchiveSystem* system = nullptr;
        ASSERT_TRUE(getArchiveSystem(&system));
        Archive* archive = nullptr;
        ASSERT_TRUE(system->createArchive(file.string().c_str(), &archive));
        archive->commit();
        archive->release();
        system->release();
    }
    ASSERT_TRUE(saveZK3Map(file.string(), "Isle", "sav0", state->players[1].playerHandle));
    // Both values are changed after the save and before the load, so the checks after loading see
    // what came from the file and not what was left in memory.
    state->players[1].lockedBuildings.clear();
    session->setDiplomaticRelation(p4, p5, 3);
    MapHeader header;
    // The header is stamped with the current version before the load reads into it.
    header.version = MapHeader::CurrentVersion;
    ASSERT_TRUE(loadZK3Map(file.string().c_str(), "sav0", header, "Isle"));

    playerdialogs::expectSaved(*state, *session);
}

} // namespace
