// The diplomacy dialog over the editor on the packed sample data, with
// players 4, 5 and 6: the pair rows, their toggling and what "ok" and
// "cancel" leave in the game session.
#include "fixtures/StartedEditor.h"
#include "functional/fs/StringTable.h"
#include "game/dialogs/EIGDiplomatie.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/EditorMenuBar.h"
#include "game/ui/IGListBox.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct DiplomacyDialog : StartedEditorState {
    void SetUp() override
    {
        StartedEditorState::SetUp();
        ASSERT_NE(editorEnvironment, nullptr);
        // Three players with IDs 4, 5 and 6.
        p[0] = session->newPlayer(4, 100, "North", false, 1, 2, false);
        p[1] = session->newPlayer(5, 200, "River", false, 1, 3, false);
        p[2] = session->newPlayer(6, 201, "Lake", false, 1, 4, false);
        // A zero handle counts as a failed creation.
        ASSERT_NE(p[2], 0u);
        // The state's player data is filled only after all three players exist.
        state->fillPlayerData();
    }
    void TearDown() override
    {
        // A dialog left open by a failed check is deleted before the base teardown.
        if (EIGDiplomatie* open = find())
            delete open;
        StartedEditorState::TearDown();
    }
    EIGDiplomatie* find() const
    {
        IGViewBase* root = editorEnvironment ? editorEnvironment->rootView() : nullptr;
        // Both the editor environment and the root are checked, so a missing environment yields
        // null.
        return root ? dynamic_cast<EIGDiplomatie*>(root->childFromID(DIPLOMACY_DIALOG_ID)) : nullptr;
    }
    EIGDiplomatie& open()
    {
        // A caption view with ID 203 stands in as the menu entry; notifying the menu bar with code
        // 2 from it opens the dialog, which is then looked up by its ID.
        IGCaptionView entry(203, nullptr, {}, "");
        editorEnvironment->menuBar->onNotify(&entry, 2);
        EIGDiplomatie* dialog = find();
        EXPECT_NE(dialog, nullptr);
        return *dialog;
    }
    static IGListBox* list(EIGDiplomatie& d, int32_t id) { return dynamic_cast<IGListBox*>(d.dialogRoot->childFromID(id)); }
    static void click(EIGDiplomatie& d, int32_t listId, int32_t row)
    {
        // Selecting the row and then notifying the dialog with code 10 from the list is the click.
        list(d, listId)->setSelection(row);
        d.onNotify(list(d, listId), 10);
    }
    // The relations the session has stored.
    int storedRelations() const
    {
        DataBase& db = *session->database;
        int n = 0;
        // Counting walks the session's DiplRel table record by record.
        for (RecordHandle r = db.firstRecord(session->tables.DiplRel); r; r = db.nextRecord(session->tables.DiplRel, r))
            ++n;
        return n;
    }
    // Notify code 2 from the child with that ID is a button press.
    static void press(EIGDiplomatie& d, int32_t id) { d.onNotify(d.dialogRoot->childFromID(id), 2); }

    RecordHandle p[3] = {};
};

TEST_F(DiplomacyDialog, a_click_toggles_a_pair_for_both_players_and_ok_writes_it)
{
    // A stored relation 1 between North and River shows as text 41131 and colour 0xFF66; the
    // unstored North–Lake pair shows text 41130 and colour 0xFFFF.
    session->setDiplomaticRelation(p[0], p[1], 1);
    state->actualPlayer = 1;
    EIGDiplomatie& d = open();
    ASSERT_EQ(d.otherItems.getItemCount(), 2);
    EXPECT_EQ(d.otherItems.getItemText(0), std::string("River - ") + loadTableString(41131)) << "an alliance shows as not peace";
    EXPECT_EQ(d.otherItems.getItemColor(0), 0xFF66);
    EXPECT_EQ(d.otherItems.getItemText(1), std::string("Lake - ") + loadTableString(41130));
    EXPECT_EQ(d.otherItems.getItemColor(1), 0xFFFF);
    click(d, EIGDiplomatie::OtherListId, 0);
    // One click moves the pair from 1 to 2 on both sides and clears the list selection; a second
    // click moves it to 3.
    EXPECT_EQ(d.pairState(1, 2), 2);
    EXPECT_EQ(d.pairState(2, 1), 2);
    EXPECT_EQ(list(d, EIGDiplomatie::OtherListId)->getSelection(), -1);
    click(d, EIGDiplomatie::OtherListId, 0);
    EXPECT_EQ(d.pairState(2, 1), 3);
    // Picking River in the player list shows North first, in the state set just before.
    click(d, EIGDiplomatie::PlayerListId, 1);
    EXPECT_EQ(d.otherItems.getItemText(0), std::string("North - ") + loadTableString(41131)) << "the other side sees it";
    click(d, EIGDiplomatie::OtherListId, 1);
    EXPECT_EQ(d.pairState(2, 3), 3);
    // Ok closes the dialog and writes every pair: the two toggled ones as 3, and North–Lake, never
    // touched, as 2.
    press(d, EIGDiplomatie::OkId);
    EXPECT_EQ(find(), nullptr);
    EXPECT_EQ(session->getDiplomaticRelation(p[0], p[1]), 3);
    EXPECT_EQ(session->getDiplomaticRelation(p[1], p[2]), 3);
    EXPECT_EQ(session->getDiplomaticRelation(p[0], p[2]), 2);
}

TEST_F(DiplomacyDialog, cancel_changes_nothing)
{
    session->setDiplomaticRelation(p[0], p[1], 1);
    EIGDiplomatie& d = open();
    // With no player being edited, the first one is selected.
    EXPECT_EQ(list(d, EIGDiplomatie::PlayerListId)->getSelection(), 0) << "no player edited: the first";
    click(d, EIGDiplomatie::OtherListId, 0);
    click(d, EIGDiplomatie::OtherListId, 1);
    // The count is taken after the clicks, so cancelling must add no records on top of it.
    const int stored = storedRelations();
    press(d, EIGDiplomatie::CancelId);
    EXPECT_EQ(find(), nullptr);
    EXPECT_EQ(storedRelations(), stored);
    EXPECT_EQ(session->getDiplomaticRelation(p[0], p[1]), 1);
    EXPECT_EQ(session->getDiplomaticRelation(p[0], p[2]), 2);
}

TEST_F(DiplomacyDialog, ok_alone_stores_every_pair_once_with_itself_included)
{
    // With one player the other list is empty, and a click on row 0 of it has to do nothing.
    state->playerCount = 1;
    EIGDiplomatie& alone = open();
    EXPECT_EQ(alone.otherItems.getItemCount(), 0) << "one player: nothing to pair with";
    click(alone, EIGDiplomatie::OtherListId, 0);
    press(alone, EIGDiplomatie::CancelId);

    state->playerCount = 3;
    const int before = storedRelations();
    press(open(), EIGDiplomatie::OkId);
    // Three players give six records: each player with itself, plus each of the three pairs once.
    EXPECT_EQ(storedRelations(), before + 6) << "three with themselves, three pairs";
    EXPECT_EQ(session->getDiplomaticRelation(p[2], p[2]), 2);
}

} // namespace
