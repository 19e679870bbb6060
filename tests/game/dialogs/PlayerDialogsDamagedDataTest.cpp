// The four player dialogs on descriptions that lack their controls: each
// names what is missing in the log and goes on, and no action reads a
// control that is not there.
#include "fixtures/StartedEditor.h"
#include "fixtures/TempFolder.h"
#include "functional/fs/FSFolderArchive.h"
#include "game/dialogs/EIGDiplomatie.h"
#include "game/dialogs/EIGLockDialog.h"
#include "game/dialogs/EIGOptions.h"
#include "game/dialogs/EIGPlayer.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/EditorMenuBar.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct DamagedDescriptions : StartedEditorState {
    void SetUp() override
    {
        StartedEditorState::SetUp();
        ASSERT_NE(editorEnvironment, nullptr);
        // Only a caption: every control of each dialog is missing.
        for (const char* name : {"spieler1024.dlg", "eiglock1024.dlg", "erfindungen.dlg", "diplomatie1024.dlg"})
            TempFolder::write(folder.file(name), "Control-Type: StaticText\r\nControl-ID: label\r\nControl-Rect: 0 0 10 10\r\n");
        // The folder is mounted as an archive only after all four descriptions have been written
        // into it.
        theRootSystem->mount(new FSFolderArchive(folder.path().string().c_str()));
        // With these two players the state holds two player entries after fillPlayerData, which
        // the count check further down builds on.
        ASSERT_NE(session->newPlayer(4, 100, "North", false, 1, 2, false), 0u);
        ASSERT_NE(session->newPlayer(5, 200, "River", false, 1, 3, false), 0u);
        state->fillPlayerData();
    }
    // Sends the menu bar code 2 from a temporary caption view that carries the entry id, as a
    // picked menu entry would, then looks for a dialog of the requested type; this returns null if
    // none was opened.
    template <typename Dialog>
    Dialog* open(int32_t entryId)
    {
        IGCaptionView entry(entryId, nullptr, {}, "");
        editorEnvironment->menuBar->onNotify(&entry, 2);
        return find<Dialog>();
    }
    template <typename Dialog>
    Dialog* find()
    {
        // Only the root view's direct children are searched, in sibling order, and the first one
        // of the requested type wins.
        for (IGViewBase* child = editorEnvironment->rootView()->firstChild; child; child = child->next)
            if (auto* dialog = dynamic_cast<Dialog*>(child))
                return dialog;
        return nullptr;
    }
    // A notification as a control with this id would send it.
    template <typename Dialog>
    static void notify(Dialog* d, int32_t id, int32_t code)
    {
        // The sender is a bare caption view that lives only for this call, so the dialog gets the
        // id and the code but no real control of its own.
        IGCaptionView sender(id, nullptr, {}, "");
        d->onNotify(&sender, code);
    }

    TempFolder folder;
};

TEST_F(DamagedDescriptions, each_dialog_logs_the_missing_controls_and_keeps_working)
{
    // Both streams are captured because a missing-control line may go to either one; they are
    // searched together at the end.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EIGPlayer* players = open<EIGPlayer>(202);
    ASSERT_NE(players, nullptr);
    // Code 2 on each button, sent while the description holds none of them.
    for (int32_t id : {EIGPlayer::NewPlayerId, EIGPlayer::DelPlayerId, EIGPlayer::GotoPalaceId, EIGPlayer::ScriptId})
        notify(players, id, 2);
    // Code 10 on the list ids, the code a list sends after its selection changes.
    for (int32_t id : {EIGPlayer::PlayersId, EIGPlayer::RacesId, EIGPlayer::IsAiId})
        notify(players, id, 10);
    // Code 0x1000 from the name field, the code the save test sends after setting the name text.
    notify(players, EIGPlayer::NameId, 0x1000);
    notify(players, EIGPlayer::OkId, 2);
    // New adds one copy and Del removes one, so OK writes back 2 + 1 - 1 = 2 players.
    EXPECT_EQ(state->playerCount, 2) << "one added, one deleted";

    EIGLockDialog* locks = open<EIGLockDialog>(205);
    ASSERT_NE(locks, nullptr);
    notify(locks, EIGLockDialog::UnitsId, 2);
    notify(locks, EIGLockDialog::LockedListId, 10);
    notify(locks, EIGLockDialog::CurrentPlayerId, 10);
    notify(locks, EIGLockDialog::ResetAllId, 2);
    notify(locks, EIGLockDialog::OkId, 2);

    EIGOptions* inventions = open<EIGOptions>(204);
    ASSERT_NE(inventions, nullptr);
    notify(inventions, EIGOptions::InventionListId, 10);
    notify(inventions, EIGOptions::TL2Id, 2);
    notify(inventions, EIGOptions::OkId, 2);

    EIGDiplomatie* diplomacy = open<EIGDiplomatie>(203);
    ASSERT_NE(diplomacy, nullptr);
    notify(diplomacy, EIGDiplomatie::OtherListId, 10);
    notify(diplomacy, EIGDiplomatie::OkId, 2);
    const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    // Each expected line gives a description file and the id of a control that it lacks.
    for (const char* line : {"spieler1024.dlg : control 100 is missing", "eiglock1024.dlg : control 101 is missing",
                             "erfindungen.dlg : control 101 is missing", "diplomatie1024.dlg : control 100 is missing"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    // Only top-level dialogs of the base type are looked for, so null means none of the four is
    // still attached to the root.
    EXPECT_EQ(find<EditorDialogBase>(), nullptr) << "every dialog closed itself";
}

} // namespace
