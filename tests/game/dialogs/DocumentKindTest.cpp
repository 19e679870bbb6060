// The document kind switch and the map type dialog on the started editor.
#include "DocumentDialogRig.h"

#include "functional/fs/StringTable.h"
#include "game/dialogs/MapTypeChooseDialog.h"
#include "game/editor/EditorDocument.h"
#include "game/ui/FontCache.h"

#include <gtest/gtest.h>

namespace {

// These globals are shared with answerWith, the function handed to setKindSwitchQuestion: it
// counts each question and returns the scripted answer whatever the text.
int questions = 0;
int scriptedAnswer = 0;
int answerWith(const std::string&)
{
    ++questions;
    return scriptedAnswer;
}

struct DocumentKind : DocumentDialogRig {
    void TearDown() override
    {
        // The question hook is unset so that later tests get the default box.
        setKindSwitchQuestion(nullptr);
        DocumentDialogRig::TearDown();
    }
    // A mission with one player record, a file and a goal text.
    void makeMission(int32_t players)
    {
        // The goal text set here is what untouched() and the reset checks look for.
        state->documentKind = MissionDocument;
        state->playerCount = players;
        state->setDocument("maps/a.ca", "A", "sav0");
        state->mission.setGoalText("count-characters(4) > 3");
    }
    bool untouched() const
    {
        // The mission is as makeMission left it: same kind, same file and a non-empty goal text.
        return state->documentKind == MissionDocument && state->filePath == "maps/a.ca" &&
               !state->mission.conditions[0].singleGoals.text.empty();
    }
};

// Going from 667 to 666 with a player asks once: answers 1 and 3 switch, 2 and 4 keep everything;
// with no players it switches unasked. Going from 666 to 667 switches unasked and drops the file
// path but keeps the goal text. A request equal to the kind, or 0, 665, 668 or -1, returns true
// and changes nothing.
TEST_F(DocumentKind, the_switch_follows_its_transition_table)
{
    setKindSwitchQuestion(answerWith);
    const struct {
        int32_t kind, players, requested, answer;
        bool result, asked;
        int32_t kindAfter;
        bool textsKept;
    } cases[] = {
        {667, 1, 666, 1, true, true, 666, false},  {667, 1, 666, 3, true, true, 666, false},
        {667, 1, 666, 2, false, true, 667, true},  {667, 1, 666, 4, false, true, 667, true},
        {667, 0, 666, 2, true, false, 666, false}, {666, 1, 667, 2, true, false, 667, false},
        {666, 0, 666, 2, true, false, 666, true},  {667, 1, 667, 2, true, false, 667, true},
        {667, 1, 0, 2, true, false, 667, true},    {667, 1, 665, 2, true, false, 667, true},
        {666, 1, 668, 2, true, false, 666, true},  {667, 1, -1, 2, true, false, 667, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " -> " << c.requested << " answer " << c.answer);
        makeMission(c.players);
        // The kind from the table replaces the one makeMission set.
        state->documentKind = c.kind;
        questions = 0;
        scriptedAnswer = c.answer;
        EXPECT_EQ(switchEditorMode(c.requested), c.result);
        EXPECT_EQ(questions, c.asked ? 1 : 0);
        EXPECT_EQ(state->documentKind, c.kindAfter);
        EXPECT_EQ(state->filePath == "maps/a.ca", c.textsKept);
        // Only the switch from 667 to 666 empties the goal text.
        const bool reset = c.kind == 667 && c.kindAfter == 666;
        EXPECT_EQ(state->mission.conditions[0].singleGoals.text.empty(), reset);
    }
    // The player count is put back to zero after the table.
    state->playerCount = 0;
}

TEST_F(DocumentKind, the_question_is_answered_by_clicking_ok_or_cancel)
{
    makeMission(1);
    {
        BoxAnswerer cancel({BoxAnswerer::Cancel});
        EXPECT_FALSE(switchEditorMode(MapDocument));
        ASSERT_EQ(cancel.boxes.size(), 1u);
        // The box text is "|" followed by table string 47063.
        EXPECT_EQ(cancel.boxes[0], "|" + std::string(loadTableString(47063)));
    }
    EXPECT_TRUE(untouched());
    {
        BoxAnswerer ok({BoxAnswerer::Ok});
        EXPECT_TRUE(switchEditorMode(MapDocument));
        EXPECT_EQ(ok.boxes.size(), 1u);
    }
    // Accepting sets the map kind, resets the mission's ID to "mission-0" and empties the file
    // path.
    EXPECT_EQ(state->documentKind, MapDocument);
    EXPECT_EQ(state->mission.missionId(), "mission-0");
    EXPECT_TRUE(state->filePath.empty());
    state->playerCount = 0;
}

TEST_F(DocumentKind, without_a_current_state_the_switch_answers_false_and_asks_nothing)
{
    setKindSwitchQuestion(answerWith);
    questions = 0;
    GameState* current = theGame->getCurrentState();
    // The current state is restored afterwards so teardown finds it.
    theGame->setCurrentState(nullptr);
    EXPECT_FALSE(switchEditorMode(MapDocument));
    EXPECT_FALSE(switchEditorMode(MissionDocument));
    EXPECT_EQ(questions, 0);
    theGame->setCurrentState(current);
}

TEST_F(DocumentKind, the_map_type_dialog_is_centred_modal_and_fixed)
{
    const struct {
        uint32_t width, height;
        Rect placed;
    } displays[] = {{800, 600, {125, 162, 550, 275}}, {1024, 768, {237, 246, 550, 275}}};
    for (const auto& d : displays) {
        setDisplay(d.width, d.height);
        openMapTypeChooseDialog();
        auto* opened = dialog<MapTypeChooseDialog>(MAP_TYPE_DIALOG_ID);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->rect, d.placed);
        EXPECT_TRUE(opened->fixedPosition);
        EXPECT_FALSE(opened->closeButton->visible);
        // The open dialog is modal, so the bars are inactive.
        EXPECT_FALSE(barsActive());
        BitMapFont* albertus = loadFont("albertus_M_10");
        for (int32_t id : {100, 101, 102})
            EXPECT_EQ(opened->dialogRoot->childFromID(id)->font, albertus) << id;
        // The two edit fields are found on the dialog itself, not on its loaded description root.
        for (int32_t id : {9879123, 9879124})
            EXPECT_NE(dynamic_cast<IGEdit*>(opened->childFromID(id)), nullptr) << id;
        // Button 102 closes the dialog and gives the bars back.
        click(opened->dialogRoot->childFromID(102));
        EXPECT_EQ(dialog<MapTypeChooseDialog>(MAP_TYPE_DIALOG_ID), nullptr);
        EXPECT_TRUE(barsActive());
    }
}

TEST_F(DocumentKind, each_button_closes_the_dialog_after_its_switch)
{
    const struct {
        int32_t button;
        int32_t kindBefore, players, kindAfter;
    } cases[] = {
        {100, 666, 0, 667},
        {101, 667, 0, 666},
        {102, 667, 0, 667},
        // Declined (the headless box answers Cancel): the mission stays.
        {101, 667, 1, 667},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        makeMission(c.players);
        state->documentKind = c.kindBefore;
        openMapTypeChooseDialog();
        auto* opened = dialog<MapTypeChooseDialog>(MAP_TYPE_DIALOG_ID);
        ASSERT_NE(opened, nullptr);
        click(opened->dialogRoot->childFromID(c.button));
        EXPECT_EQ(dialog<MapTypeChooseDialog>(MAP_TYPE_DIALOG_ID), nullptr);
        EXPECT_EQ(state->documentKind, c.kindAfter);
        EXPECT_TRUE(barsActive());
    }
    // The last case, the declined switch, left the mission as makeMission made it.
    EXPECT_TRUE(untouched()) << "the declined switch kept the mission";
    state->playerCount = 0;
}

TEST_F(DocumentKind, a_description_without_a_closing_button_opens_nothing)
{
    mountFolder();
    // The description has only two buttons, so the closing control is missing.
    TempFolder::write(folder.file("placer.dlg"), "Control-Type: Button\r\nControl-ID: mission\r\n\r\n"
                                                 "Control-Type: Button\r\nControl-ID: infinite\r\n\r\n");
    testing::internal::CaptureStderr();
    openMapTypeChooseDialog();
    // The error goes to standard error, captured here, and names the file.
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(dialog<MapTypeChooseDialog>(MAP_TYPE_DIALOG_ID), nullptr);
    EXPECT_NE(log.find("placer.dlg lacks one of the controls"), std::string::npos) << log;
    EXPECT_TRUE(barsActive());
}

} // namespace
