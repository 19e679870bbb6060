// The locks dialog over the editor on the packed sample data, with players 4
// and 5 of two peoples: its rows, their order and merging, and what "ok",
// "cancel" and "resetall" leave in the players' lock lists.
#include "fixtures/StartedEditor.h"
#include "functional/fs/StringTable.h"
#include "game/dialogs/EIGLockDialog.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/EditorMenuBar.h"
#include "game/session/RecordFields.h"
#include "game/ui/IGButton.h"
#include "game/ui/IGListBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// Types of the first people: Settler, Woodcutter, Stonemason, Baker (units),
// Gate in two variants, Bakery, Palace (buildings), Plough (invention).
using types::Baker;
using types::Bakery;
using types::Palace;
using types::Plough;
using types::Settler;
using types::Stonemason;
using types::Woodcutter;
// The two gate variants, kept as uint16_t like the players' lock lists they are compared with.
constexpr uint16_t GateA = types::NorthSouthGate, GateB = types::EastWestGate;

struct LockDialog : StartedEditorState {
    void SetUp() override
    {
        StartedEditorState::SetUp();
        ASSERT_NE(editorEnvironment, nullptr);
        ASSERT_NE(session->newPlayer(4, 100, "North", false, 1, 2, false), 0u);
        ASSERT_NE(session->newPlayer(5, 200, "River", false, 1, 3, false), 0u);
        state->fillPlayerData();
        // Two players pin players[1] and players[2], used below, as p4 and p5.
        ASSERT_EQ(state->playerCount, 2);
    }
    void TearDown() override
    {
        if (EIGLockDialog* open = find())
            delete open;
        StartedEditorState::TearDown();
    }
    EIGLockDialog* find() const
    {
        IGViewBase* root = editorEnvironment ? editorEnvironment->rootView() : nullptr;
        for (IGViewBase* child = root ? root->firstChild : nullptr; child; child = child->next)
            if (auto* dialog = dynamic_cast<EIGLockDialog*>(child))
                return dialog;
        return nullptr;
    }
    EIGLockDialog& open()
    {
        // Menu entry id 205, clicked with code 2, opens the lock dialog. The dialog is then found
        // among the root view's direct children.
        IGCaptionView entry(205, nullptr, {}, "");
        editorEnvironment->menuBar->onNotify(&entry, 2);
        EIGLockDialog* dialog = find();
        EXPECT_NE(dialog, nullptr);
        return *dialog;
    }
    static IGViewBase* control(EIGLockDialog& d, int32_t id) { return d.dialogRoot->childFromID(id); }
    // Code 2 is the button click. List picks are sent with code 10.
    static void notify(EIGLockDialog& d, int32_t id, int32_t code = 2) { d.onNotify(control(d, id), code); }
    // A click on the shown row with this name.
    static void toggle(EIGLockDialog& d, const std::string& name)
    {
        // Only rows of the kind currently shown are searched, so a test must switch kinds first. A
        // name that is not found fails the test.
        for (int32_t i = 0; i < d.lockItems.getItemCount(); ++i)
            if (d.lockItems.getItemText(i) == name) {
                dynamic_cast<IGListBox*>(control(d, EIGLockDialog::LockedListId))->setSelection(i);
                notify(d, EIGLockDialog::LockedListId, 10);
                return;
            }
        ADD_FAILURE() << "no row " << name;
    }
    static std::vector<std::string> shown(EIGLockDialog& d)
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < d.lockItems.getItemCount(); ++i)
            out.push_back(d.lockItems.getItemText(i));
        return out;
    }
    // Gives a type of the first people an internal name and no text.
    void rename(uint16_t typeId, const char* name, uint16_t textId = 0)
    {
        // With text id 0 the row takes the internal name. With a nonzero id, as Baker gets
        // Bakery's below, the row is named by that table string.
        DataBase& db = *session->database;
        const RecordHandle props = session->getPropsIDFromType(typeId, 0, 0);
        ASSERT_NE(props, 0u) << typeId;
        writeField(db.getRecordData(props), Fields::UnitProperties::NameTextId, textId);
        writeText(db.getRecordData(props), Fields::UnitProperties::Name, name);
    }
    uint16_t textIdOf(uint16_t typeId) const
    {
        return readField(session->getRecordData(session->getPropsIDFromType(typeId, 0, 0)),
                         Fields::UnitProperties::NameTextId);
    }
};

TEST_F(LockDialog, rows_sort_by_bytes_and_gather_the_ids_of_one_name_and_kind)
{
    // The escape is split from "cu" so that the hex escape doesn't also swallow the hex digit c.
    // In byte order 'Z' (0x5A) comes before 'a' (0x61), which comes before 0xE9, and that is the
    // order checked below.
    rename(Settler, "\xE9" "cu");
    rename(Woodcutter, "apple");
    rename(Stonemason, "Zed");
    rename(Baker, "", textIdOf(Bakery));
    // The two gates have names of their own; given one name they share a row.
    rename(GateB, "", textIdOf(GateA));
    // With actualPlayer 0 the dialog shows players[1], which is p4. GateA is locked beforehand, so
    // the merged gate row takes the state of the first id met.
    state->players[1].lockedBuildings = {GateA};
    state->actualPlayer = 0;
    EIGLockDialog& d = open();
    EXPECT_EQ(d.currentPlayer, 0) << "no player edited: the first";
    EXPECT_EQ(d.playerItems.getItemText(1), "River");
    ASSERT_EQ(d.lockLists.size(), 2u);
    const std::vector<LockEntry>& rows = d.lockLists[0];
    auto rowOf = [&](const std::string& name, int32_t kind) -> const LockEntry* {
        for (const LockEntry& row : rows)
            if (row.name == name && row.kind == kind)
                return &row;
        return nullptr;
    };
    // Baker and Bakery now share one name. Kind 1 is units and kind 2 is buildings, so that name
    // gives one row in each kind.
    const std::string bakery = loadTableString(textIdOf(Bakery));
    ASSERT_NE(rowOf(bakery, 1), nullptr) << "a unit and a building of one name: two rows";
    ASSERT_NE(rowOf(bakery, 2), nullptr);
    const LockEntry* gate = rowOf(loadTableString(textIdOf(GateA)), 2);
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->typeIds, (std::set<uint32_t>{GateA, GateB}));
    EXPECT_TRUE(gate->locked) << "the state of the first id met";

    notify(d, EIGLockDialog::UnitsId);
    const std::vector<std::string> units = shown(d);
    auto at = [&](const std::string& name) { return std::find(units.begin(), units.end(), name) - units.begin(); };
    EXPECT_LT(at("Zed"), at("apple"));
    EXPECT_LT(at("apple"), at("\xE9" "cu"));
    // std::find gives end for a missing name, which makes the index equal to the size. This check
    // therefore fails if the byte name was never shown.
    EXPECT_LT(at("\xE9" "cu"), int(units.size()));

    notify(d, EIGLockDialog::BuildingsId);
    // Gate starts locked: two clicks leave it so.
    toggle(d, loadTableString(textIdOf(GateA)));
    EXPECT_EQ(dynamic_cast<IGListBox*>(control(d, EIGLockDialog::LockedListId))->getSelection(), -1);
    toggle(d, loadTableString(textIdOf(GateA)));
    toggle(d, loadTableString(textIdOf(Palace)));
    notify(d, EIGLockDialog::OkId);
    EXPECT_EQ(find(), nullptr);
    // Name order ("Palace" before "Palisade gate"), ascending within a row.
    const std::vector<uint16_t> expected{Palace, GateA, GateB};
    EXPECT_EQ(state->players[1].lockedBuildings, expected);
}

TEST_F(LockDialog, ok_rewrites_the_lists_by_kind_and_cancel_keeps_them)
{
    struct Case {
        const char* what;
        bool resetAll;
        int32_t closeWith;
        std::vector<uint16_t> units, buildings, inventions;
    };
    // Player 4 holds a building id in its units list, an invention and an id of the other people.
    const Case cases[] = {
        {"ok moves ids to their kind and drops foreign ones", false, EIGLockDialog::OkId, {}, {Palace}, {Plough}},
        {"cancel keeps everything", false, EIGLockDialog::CancelId, {Palace, 301}, {}, {Plough}},
        {"resetall then cancel keeps everything", true, EIGLockDialog::CancelId, {Palace, 301}, {}, {Plough}},
        {"resetall then ok empties the lists", true, EIGLockDialog::OkId, {}, {}, {}},
    };
    // Each case starts from the same lists, because ok rewrites them. p4 holds Palace in its units
    // list, 301 of the other people, and Plough; p5 holds 301.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state->players[1].lockedUnits = {Palace, 301};
        state->players[1].lockedBuildings.clear();
        state->players[1].lockedInventions = {Plough};
        state->players[2].lockedUnits = {301};
        state->actualPlayer = 1;
        EIGLockDialog& d = open();
        const std::string palace = loadTableString(textIdOf(Palace));
        int32_t palaceItem = -1;
        for (int32_t i = 0; i < d.lockItems.getItemCount(); ++i)
            if (d.lockItems.getItemText(i) == palace)
                palaceItem = i;
        ASSERT_GE(palaceItem, 0);
        // Palace is listed under buildings in the colour the test expects for locked rows, though
        // it is stored in the units list. Ok writes it to lockedBuildings and drops p4's 301.
        EXPECT_EQ(d.lockItems.getItemColor(palaceItem), 0xFF00) << "shown locked under buildings";
        if (c.resetAll)
            notify(d, EIGLockDialog::ResetAllId);
        notify(d, c.closeWith);
        EXPECT_EQ(find(), nullptr);
        EXPECT_EQ(state->players[1].lockedUnits, c.units);
        EXPECT_EQ(state->players[1].lockedBuildings, c.buildings);
        EXPECT_EQ(state->players[1].lockedInventions, c.inventions);
        EXPECT_EQ(state->players[2].lockedUnits, c.resetAll && c.closeWith == EIGLockDialog::OkId
                                                     ? std::vector<uint16_t>{}
                                                     : std::vector<uint16_t>{301});
    }
}

TEST_F(LockDialog, the_kind_buttons_act_as_one_group_and_players_switch_the_rows)
{
    EIGLockDialog& d = open();
    auto checked = [&](int32_t id) { return dynamic_cast<IGButton*>(control(d, id))->checked; };
    EXPECT_TRUE(checked(EIGLockDialog::BuildingsId));
    // Inventions is pressed twice to show that a second press keeps it checked. Buildings, checked
    // at opening, stays checked only while it is the button pressed.
    for (int32_t id : {EIGLockDialog::InventionsId, EIGLockDialog::InventionsId, EIGLockDialog::UnitsId}) {
        notify(d, id);
        EXPECT_TRUE(checked(id)) << id;
        EXPECT_EQ(checked(EIGLockDialog::BuildingsId), id == EIGLockDialog::BuildingsId);
    }
    // Units was pressed last, and currentKind 1 is the units kind, matching the Baker row's kind
    // in the first test.
    EXPECT_EQ(d.currentKind, 1);
    const std::vector<std::string> north = shown(d);
    auto* players = dynamic_cast<IGListBox*>(control(d, EIGLockDialog::CurrentPlayerId));
    // Row 1 is p5. Its units list has as many rows as p4's.
    players->setSelection(1);
    notify(d, EIGLockDialog::CurrentPlayerId, 10);
    EXPECT_EQ(d.currentPlayer, 1);
    EXPECT_EQ(shown(d).size(), north.size()) << "the other people has the same units";
    // Row 7 lies past the two players, so the pick leaves p5 shown.
    players->setSelection(7);
    notify(d, EIGLockDialog::CurrentPlayerId, 10);
    EXPECT_EQ(d.currentPlayer, 1) << "a selection beyond the players is ignored";
}

TEST_F(LockDialog, no_players_give_empty_lists)
{
    // With no players, currentPlayer is -1 and no rows are shown. Reset all, a pick on row 0 and
    // ok must still run, and ok must close the dialog.
    state->playerCount = 0;
    EIGLockDialog& d = open();
    EXPECT_EQ(d.currentPlayer, -1);
    EXPECT_EQ(d.lockItems.getItemCount(), 0);
    notify(d, EIGLockDialog::ResetAllId);
    dynamic_cast<IGListBox*>(control(d, EIGLockDialog::LockedListId))->setSelection(0);
    notify(d, EIGLockDialog::LockedListId, 10);
    notify(d, EIGLockDialog::OkId);
    EXPECT_EQ(find(), nullptr);
}

} // namespace
