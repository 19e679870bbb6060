// The inventions dialog over the editor on the packed sample data, with
// players 4 and 5: marks with their prerequisites and dependants, the level
// they imply, the level buttons and what "ok" leaves in the session. The
// first people's inventions: 150 and 151 need nothing, 152 needs 155,
// 153 needs 156, and 156 needs 155.
#include "fixtures/OwnedInventions.h"
#include "fixtures/StartedEditor.h"
#include "game/dialogs/EIGOptions.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/EditorMenuBar.h"
#include "game/session/RecordFields.h"
#include "game/ui/IGButton.h"
#include "game/ui/IGListBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using types::Goldsmith;
using types::Ironwork;
using types::LevelThree;
using types::LevelTwo;
using types::Plough;
constexpr uint32_t Pottery = types::PotteryCraft;

// Each test starts an editor and adds players 4 and 5. The dialog is opened through the editor's
// menu bar, and TearDown deletes any dialog a failing test left open.
struct InventionsDialog : StartedEditorState {
    void SetUp() override
    {
        StartedEditorState::SetUp();
        ASSERT_NE(editorEnvironment, nullptr);
        p4 = session->newPlayer(4, 100, "North", false, 1, 2, false);
        p5 = session->newPlayer(5, 200, "River", false, 1, 3, false);
        ASSERT_NE(p5, 0u);
        // fillPlayerData runs after both players exist, so the dialog finds two players, which the
        // first test checks through the size of inventionLists.
        state->fillPlayerData();
        // With actualPlayer 1 the dialog opens on p4. Its list is inventionLists[0], and owned(p4)
        // reads what it holds.
        state->actualPlayer = 1;
    }
    void TearDown() override
    {
        if (EIGOptions* open = find())
            delete open;
        StartedEditorState::TearDown();
    }
    EIGOptions* find() const
    {
        // Only the root view's direct children are searched, and the first match wins. With no
        // editor environment the result is null.
        IGViewBase* root = editorEnvironment ? editorEnvironment->rootView() : nullptr;
        for (IGViewBase* child = root ? root->firstChild : nullptr; child; child = child->next)
            if (auto* dialog = dynamic_cast<EIGOptions*>(child))
                return dialog;
        return nullptr;
    }
    EIGOptions& open()
    {
        // A menu pick is faked by notifying the menu bar with a caption view that carries entry id
        // 204 and code 2, the code press uses for a click. The new dialog is then looked up with
        // find.
        IGCaptionView entry(204, nullptr, {}, "");
        editorEnvironment->menuBar->onNotify(&entry, 2);
        EIGOptions* dialog = find();
        EXPECT_NE(dialog, nullptr);
        return *dialog;
    }
    static IGViewBase* control(EIGOptions& d, int32_t id) { return d.dialogRoot->childFromID(id); }
    static void press(EIGOptions& d, int32_t id) { d.onNotify(control(d, id), 2); }
    // The rows of the shown player that are marked.
    static std::vector<uint32_t> marked(EIGOptions& d)
    {
        std::vector<uint32_t> out;
        // Reads the shown player's list and sorts it, so the expectations, written in ascending
        // type order, don't depend on the order of the rows.
        for (const InventionEntry& row : d.inventionLists[size_t(d.currentPlayer)])
            if (row.invented)
                out.push_back(row.typeId);
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<uint32_t> owned(RecordHandle player) const { return ownedInventions(*session, player); }
    RecordHandle properties(uint32_t typeId) const { return session->getPropsIDFromType(typeId, 1, 0); }

    RecordHandle p4 = 0, p5 = 0;
};

TEST_F(InventionsDialog, marking_takes_the_prerequisites_and_unmarking_the_dependants)
{
    EIGOptions& d = open();
    ASSERT_EQ(d.inventionLists.size(), 2u);
    EXPECT_EQ(d.techLevel, 0);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Marking Goldsmith (153) pulls in 156 and, through 156, also 155. That makes three marked
    // rows, and with LevelThree among them the implied level is 2.
    d.makeInvention(Goldsmith);
    const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_EQ(marked(d), (std::vector<uint32_t>{Goldsmith, LevelTwo, LevelThree}));
    EXPECT_EQ(d.techLevel, 2);
    // The clicked invention's name must appear before the first logged line, and each of the three
    // marked rows must be logged exactly once.
    const size_t first = log.find(" wird erfunden");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.rfind("Goldsmith", first), std::string::npos) << "the clicked invention first:\n" << log;
    size_t lines = 0;
    for (size_t at = log.find(" wird erfunden"); at != std::string::npos; at = log.find(" wird erfunden", at + 1))
        ++lines;
    EXPECT_EQ(lines, 3u) << "each marked row once";

    // Unmarking 155 also unmarks its dependants transitively: 156 directly, and 153 through 156.
    // That empties the list and drops the level to 0.
    d.removeInvention(LevelTwo);
    EXPECT_TRUE(marked(d).empty()) << "156 needs 155, 153 needs 156";
    EXPECT_EQ(d.techLevel, 0);

    struct Case {
        uint32_t mark;
        uint8_t level;
    };
    // techLevel is reset before each mark, so the check shows the level the mark alone implies:
    // 155 gives 1, and 156 (which brings 155) gives 2. Removing 155 clears both for the next
    // round.
    for (const Case c : {Case{LevelTwo, 1}, Case{LevelThree, 2}}) {
        d.techLevel = 0;
        d.makeInvention(c.mark);
        EXPECT_EQ(d.techLevel, c.level) << c.mark;
        d.removeInvention(LevelTwo);
    }
    d.techLevel = 0;
    // Only 155 is marked, by hand, with the level already at 0, so removing it must not push
    // techLevel below 0.
    for (InventionEntry& row : d.inventionLists[0])
        row.invented = row.typeId == LevelTwo;
    d.removeInvention(LevelTwo);
    EXPECT_EQ(d.techLevel, 0) << "never below the first level";
}

TEST_F(InventionsDialog, a_cycle_of_requirements_ends)
{
    // 155 made to need 153 as well: 153 -> 156 -> 155 -> 153.
    DataBase& db = *session->database;
    // A new Requirements record makes 155 ('who') need 153 ('what'), which closes a loop. The test
    // passes only if marking and unmarking return with the same rows as before.
    const RecordHandle requirement = db.newRecord(session->tables.Requirements);
    ASSERT_NE(requirement, 0u);
    db.link(session->relations.who2requirements, properties(LevelTwo), requirement);
    db.link(session->relations.what2requirements, properties(Goldsmith), requirement);
    EIGOptions& d = open();
    d.makeInvention(LevelTwo);
    EXPECT_EQ(marked(d), (std::vector<uint32_t>{Goldsmith, LevelTwo, LevelThree}));
    d.removeInvention(Goldsmith);
    EXPECT_TRUE(marked(d).empty());
}

TEST_F(InventionsDialog, level_buttons_act_at_once_and_ok_makes_the_units_follow_the_marks)
{
    // Level 3 gives p4 155 and 156. The dialog opens at techLevel 2 with TL3 checked, so button
    // TLn stands for techLevel n - 1.
    session->setTechlevel(p4, 3);
    ASSERT_EQ(owned(p4), (std::vector<uint32_t>{LevelTwo, LevelThree}));
    EIGOptions& first = open();
    EXPECT_EQ(first.techLevel, 2);
    EXPECT_TRUE(dynamic_cast<IGButton*>(control(first, EIGOptions::TL3Id))->checked);
    press(first, EIGOptions::TL1Id);
    EXPECT_TRUE(owned(p4).empty());
    EXPECT_TRUE(marked(first).empty());
    EXPECT_TRUE(dynamic_cast<IGButton*>(control(first, EIGOptions::TL1Id))->checked);
    EXPECT_FALSE(dynamic_cast<IGButton*>(control(first, EIGOptions::TL3Id))->checked);
    press(first, EIGOptions::CancelId);
    EXPECT_TRUE(owned(p4).empty()) << "cancel does not undo a level button";

    EIGOptions& second = open();
    // TL2 gives p4 155 at once and only marks Plough and Pottery. At ok the holdings follow the
    // marks: those two are added and the unmarked 155 is removed.
    press(second, EIGOptions::TL2Id);
    EXPECT_EQ(marked(second), (std::vector<uint32_t>{Plough, Pottery})) << "every invention of level 1";
    EXPECT_EQ(owned(p4), (std::vector<uint32_t>{LevelTwo}));
    press(second, EIGOptions::OkId);
    EXPECT_EQ(find(), nullptr);
    EXPECT_EQ(owned(p4), (std::vector<uint32_t>{Plough, Pottery})) << "the unmarked 155 goes at ok";
}

TEST_F(InventionsDialog, ok_removes_every_unit_of_an_unmarked_type_and_adds_none_twice)
{
    // Held units make their type's row marked on opening. Two Plough units check that ok removes
    // each of them, not just one.
    for (int i = 0; i < 2; ++i)
        ASSERT_NE(session->newUnit(4, properties(Plough), Point<int>{0, 0}, 0, 0), 0u);
    ASSERT_NE(session->newUnit(4, properties(Pottery), Point<int>{0, 0}, 0, 0), 0u);
    EIGOptions& d = open();
    ASSERT_EQ(marked(d), (std::vector<uint32_t>{Plough, Pottery}));
    // A click on the Plough row unmarks it; the selection is cleared.
    const auto& rows = d.inventionLists[0];
    const auto plough = std::find_if(rows.begin(), rows.end(), [](const InventionEntry& r) { return r.typeId == Plough; });
    auto* list = dynamic_cast<IGListBox*>(control(d, EIGOptions::InventionListId));
    list->setSelection(int32_t(plough - rows.begin()));
    d.onNotify(list, 10);
    EXPECT_EQ(list->getSelection(), -1);
    EXPECT_EQ(marked(d), (std::vector<uint32_t>{Pottery}));
    // Ironwork (152) needs 155, so both are marked. After ok p4 holds each once, and p5, never
    // shown, holds nothing.
    d.makeInvention(Ironwork);
    press(d, EIGOptions::OkId);
    EXPECT_EQ(owned(p4), (std::vector<uint32_t>{Pottery, Ironwork, LevelTwo}));
    EXPECT_TRUE(owned(p5).empty());
}

} // namespace
