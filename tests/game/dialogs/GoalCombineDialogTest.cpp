// The goal combination dialog over the started editor: its rows, the
// combined text, the checklist and refresh, and its buttons, clicked
// through the main loop, checked on the editor's mission record.
#include "GoalPicks.h"
#include "ModalScript.h"
#include "fixtures/StartedEditor.h"
#include "functional/framework/Game.h"
#include "functional/fs/StringTable.h"
#include "game/dialogs/CmpDlgGoalEdit.h"
#include "game/dialogs/GoalCombineDialog.h"
#include "game/dialogs/GoalRowView.h"
#include "game/editor/EditorEnvironment.h"
#include "game/dialogs/ChoiceList.h"
#include "game/ui/FontCache.h"
#include "game/state/IGPlayEnvironment.h"
#include "game/ui/ImageCache.h"
#include "game/ui/IGComboBox.h"
#include "game/ui/IGCoolButton.h"
#include "game/ui/IGEdit.h"
#include "game/ui/IGImageResource.h"
#include "game/ui/IGStaticText.h"
#include "game/ui/IGViewEnvironment.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Check buttons 5000.. meet none of the dialog's fixed ids.
constexpr int32_t DialogId = 5000;
// The frame every open() gives the dialog. It ends at 800 by 640, inside the 1024 by 768 screen
// that SetUp configures.
const Rect DialogRect{100, 40, 700, 600};

struct GoalCombine : StartedEditor {
    void SetUp() override
    {
        // The screen size is set after the base setup and before the start lines run, so the
        // started editor uses 1024 by 768.
        StartedEditor::SetUp();
        theConfiguration.width = 1024;
        theConfiguration.height = 768;
        runStartLines();
        state = editor();
        ASSERT_NE(state, nullptr);
        // Loading the goal definitions writes to stderr. That output is captured and dropped so it
        // stays out of the test log and out of the per-dialog log.
        testing::internal::CaptureStderr();
        ASSERT_TRUE(state->goalParser.loadGoals());
        testing::internal::GetCapturedStderr();
    }
    MissionCondition& condition() { return state->mission.conditions[0]; }
    // A goal of a loaded definition, for player 4, compared with the value.
    GoalAtom goal(const char* function, const std::string& value)
    {
        GoalAtom atom;
        for (const MissiongoalDefinition& definition : state->goalParser.definitions)
            if (definition.function == function)
                static_cast<MissiongoalDefinition&>(atom) = definition;
        EXPECT_EQ(atom.function, function);
        atom.param1 = "4";
        atom.value = value;
        return atom;
    }
    // Three goals with distinct captions.
    void threeGoals(GoalList& list)
    {
        // Two count-buildings goals differ only in their value, and a third goal uses another
        // function, so all three captions are distinct.
        list.atoms = {goal("count-buildings", "3"), goal("count-buildings", "5"), goal("count-characters", "7")};
    }
    GoalCombineDialog* open()
    {
        // Only the dialog's construction is captured into log. Tests search it for the parser's
        // trace lines, such as "toParse:" and "glistsize:".
        testing::internal::CaptureStderr();
        auto* dialog = new GoalCombineDialog(DialogId, currentEnvironment, DialogRect, "Goals");
        log = testing::internal::GetCapturedStderr();
        return dialog;
    }
    static void click(IGViewBase* view)
    {
        // The click is queued as an event, and processEvents runs the main loop, so the dialog's
        // handler has run by the time click returns.
        ModalScript::click(view);
        theGame->processEvents();
    }
    static std::vector<std::string> rowTexts(const GoalRowView* view)
    {
        std::vector<std::string> texts;
        for (const auto& row : view->rows)
            texts.push_back(row->label->caption);
        return texts;
    }
    static std::vector<bool> ticks(const GoalCombineDialog* dialog)
    {
        std::vector<bool> on;
        for (const IGCoolButton* button : dialog->goalCheckButtons)
            on.push_back(button->checked);
        return on;
    }
    static size_t count(const std::string& text, const std::string& part)
    {
        size_t n = 0;
        // The search resumes one character after each hit, so overlapping matches count. For
        // example, "aa" occurs twice in "aaa".
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }
    static bool barsLocked()
    {
        // True only when no bar is active. With no bars at all it is also true.
        for (IGViewBase* bar : editorEnvironment->bars())
            if (bar->active)
                return false;
        return true;
    }
    // Button 1000 clicked: the goal edit dialog it opened.
    CmpDlgGoalEdit* editGoals(GoalCombineDialog* dialog)
    {
        // The goal edit dialog logs while opening; that output is captured and discarded. The
        // result is whatever the combination dialog recorded as its editor, or nullptr if none
        // opened.
        testing::internal::CaptureStderr();
        click(dialog->editGoalsButton);
        testing::internal::GetCapturedStderr();
        return dialog->goalEditor;
    }
    // Player 4 for the goal edit dialog's argument list.
    void addPlayer()
    {
        // Player 4 matches the "4" that goal() puts in param1, and it gives the edit dialog's
        // first argument list an entry named North.
        ASSERT_NE(currentGameSession()->newPlayer(4, 100, "North", false, 1, 0, false), 0u);
        state->fillPlayerData();
    }
    // A goal of the definition for the player over the value, picked in the goal edit dialog.
    void chooseGoal(CmpDlgGoalEdit* editor, const char* function, const std::string& player, const char* value)
    {
        // The rows are looked up rather than fixed, so the picks follow the loaded definitions and
        // the current player list.
        pickChoice(editor->definitionChoices, definitionRowOf(state->goalParser, function));
        pickChoice(editor->firstArgChoices, choiceRowOf(editor->firstArgChoices, player));
        editor->valueEdit->setText(value, true);
    }
    static GoalCombineDialog* openDialog()
    {
        // Finds the dialog by DialogId among the environment's children. The result is nullptr
        // once the dialog has been closed or deleted.
        return dynamic_cast<GoalCombineDialog*>(currentEnvironment->childFromID(DialogId));
    }

    // Set in SetUp from editor(); every helper and test reads the mission through it.
    EditInGameState* state = nullptr;
    std::string log;
};

TEST_F(GoalCombine, rows_are_laid_out_removed_by_text_and_found_by_exact_expression)
{
    GoalRowView view(888, currentEnvironment, Rect{50, 350, 400, 200});
    // An empty view matches no expression, not even the empty one.
    EXPECT_FALSE(view.containsGoal(""));
    view.addRow("A", " a(1)");
    view.addRow("B", " b(1)");
    view.addRow("C", " c(1)");
    ASSERT_EQ(view.rows.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // Rows stack 20 pixels apart at x 45, width 250, and each label hangs under the view
        // itself.
        EXPECT_EQ(view.rows[i]->label->rect, (Rect{45, 20 * int32_t(i), 250, 20})) << i;
        EXPECT_EQ(view.rows[i]->label->hint, loadTableString(47059));
        EXPECT_EQ(view.rows[i]->label->parent, &view);
    }
    view.removeRow("B");
    EXPECT_EQ(rowTexts(&view), (std::vector<std::string>{"A", "C"}));
    // Removing B moves C up from y 40 to y 20, so the rows are relaid after a removal.
    EXPECT_EQ(view.rows[1]->label->rect.y, 20);
    // removeRow compares label text case-sensitively, so "c" removes nothing.
    view.removeRow("c");
    EXPECT_EQ(view.rows.size(), 2u) << "case counts";

    struct Probe {
        const char* expression;
        bool found;
    };
    // containsGoal wants the exact expression. A trailing blank, a changed case or a missing
    // leading blank all miss.
    for (Probe p : {Probe{" a(1)", true}, Probe{" a(1) ", false}, Probe{" A(1)", false}, Probe{"a(1)", false}})
        EXPECT_EQ(view.containsGoal(p.expression), p.found) << p.expression;

    // The same text twice: the upper one goes.
    view.addRow("A", " other(2)");
    // Two rows now read "A". Only the earlier one goes, leaving C and the new A with its other(2)
    // expression.
    view.removeRow("A");
    EXPECT_EQ(rowTexts(&view), (std::vector<std::string>{"C", "A"}));
    EXPECT_TRUE(view.containsGoal(" other(2)"));
    EXPECT_FALSE(view.containsGoal(" a(1)"));
    // clearRows drops every row and its label, so nothing is left as a child of the view.
    view.clearRows();
    EXPECT_FALSE(view.containsGoal(" other(2)"));
    EXPECT_EQ(view.firstChild, nullptr) << "the labels went with their rows";
}

TEST_F(GoalCombine, combined_text_joins_the_rows_by_the_word)
{
    struct Case {
        std::vector<std::string> expressions;
        std::string word;
        std::string text;
    };
    // One expression comes back unchanged without the word. Two or more become the word, " ( ",
    // the items joined by ", ", and ")". Because each item starts with a blank, {" a(1)", " b(2)"}
    // with "and" gives "and (  a(1),  b(2))".
    const Case cases[] = {
        {{}, "and", ""},
        {{" a(1)"}, "and", " a(1)"},
        {{" a(1)"}, "or", " a(1)"},
        {{" a(1)", " b(2)"}, "and", "and (  a(1),  b(2))"},
        {{" a(1)", " b(2)", " c(3)"}, "or", "or (  a(1),  b(2),  c(3))"},
        {{" a(1)", " b(2)"}, "", " (  a(1),  b(2))"},
        {{"", ""}, "and", "and ( , )"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(joinGoalRows(c.expressions, c.word), c.text) << c.text;

    // Through the dialog: its conjunction button gives the word.
    GoalCombineDialog* dialog = open();
    // Rows go to the current row view, which buildCombinedText joins in row order.
    dialog->currentRowView->addRow("A", " a(1)");
    dialog->currentRowView->addRow("B", " b(2)");
    // The word comes from the conjunction button's caption. The default caption gives "and",
    // string 41158 gives "or", and any other caption gives an empty word.
    EXPECT_EQ(dialog->currentRowView->buildCombinedText(), "and (  a(1),  b(2))");
    dialog->conjunctionButton->caption = loadTableString(41158);
    EXPECT_EQ(dialog->currentRowView->buildCombinedText(), "or (  a(1),  b(2))");
    dialog->conjunctionButton->caption = "neither";
    EXPECT_EQ(dialog->currentRowView->buildCombinedText(), " (  a(1),  b(2))");
    delete dialog;
}

TEST_F(GoalCombine, is_built_with_its_controls_and_ends_with_them)
{
    // Guards that the two conjunction captions differ, so the caption checks below can tell them
    // apart.
    ASSERT_NE(std::string(loadTableString(11500)), std::string(loadTableString(41158)));
    GoalCombineDialog* dialog = open();
    EXPECT_EQ(dialog->parent, currentEnvironment);
    struct Expected {
        IGCoolButton* button;
        int32_t id;
        Rect rect;
        unsigned text;
    };
    for (const Expected& e : {Expected{dialog->closeButton, 666, {580, 550, 100, 30}, 40060},
                              Expected{dialog->editGoalsButton, 1000, {580, 50, 100, 30}, 47026},
                              Expected{dialog->listSwitchButton, 2000, {480, 250, 100, 30}, 47001},
                              Expected{dialog->applyButton, 3000, {480, 315, 100, 30}, 47062},
                              Expected{dialog->conjunctionButton, 30000, {15, 15, 100, 30}, 11500}}) {
        ASSERT_NE(e.button, nullptr) << e.id;
        EXPECT_EQ(e.button->id, e.id);
        EXPECT_EQ(e.button->rect, e.rect) << e.id;
        EXPECT_EQ(e.button->caption, loadTableString(e.text)) << e.id;
        EXPECT_EQ(e.button->parent, dialog);
        // Every button but the conjunction button carries the edit button faces. They are compared
        // by pointer, so loadImage must hand back the same object for the same file name.
        if (e.id != 30000) {
            EXPECT_NE(e.button->standardPicture, nullptr) << e.id;
            EXPECT_EQ(e.button->standardPicture, static_cast<IGImageResourceBase*>(loadImage("editbutton_down.tga"))) << "the unpressed face";
            EXPECT_EQ(e.button->pressedPicture, static_cast<IGImageResourceBase*>(loadImage("editbutton_norm.tga")));
        }
    }
    EXPECT_EQ(dialog->applyButton->font, loadFont("small"));
    // The goal choice combo lives at DialogId + 100 and is already open when the dialog is built.
    auto* combo = dynamic_cast<IGComboBox*>(dialog->childFromID(DialogId + 100));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(dialog->choiceList->control, combo);
    EXPECT_TRUE(combo->isOpen);
    // The first row view starts current and visible; the second is hidden.
    EXPECT_TRUE(dialog->firstRowView->visible);
    EXPECT_FALSE(dialog->secondRowView->visible);
    EXPECT_EQ(dialog->currentRowView, dialog->firstRowView);
    EXPECT_TRUE(dialog->goalCheckButtons.empty());
    EXPECT_EQ(dialog->goalText->caption, "");
    // Modal while it lives; the wheel ends at it.
    for (IGViewBase* bar : editorEnvironment->bars())
        EXPECT_FALSE(bar->active);
    // A wheel turn anywhere returns true, so the dialog consumes it and nothing behind it scrolls.
    EXPECT_TRUE(dialog->onWheel(Point<int>{5, 5}, 120));
    delete dialog;
    // Deleting the dialog takes its combo with it and reactivates every bar.
    EXPECT_EQ(currentEnvironment->childFromID(DialogId + 100), nullptr);
    for (IGViewBase* bar : editorEnvironment->bars())
        EXPECT_TRUE(bar->active);
}

TEST_F(GoalCombine, six_goals_give_six_buttons_in_list_order)
{
    for (int i = 0; i < 6; ++i)
        condition().singleGoals.atoms.push_back(goal("count-buildings", std::to_string(i + 1)));
    // The stored text is the third atom's expression alone, so only the third check button should
    // come up ticked.
    condition().singleGoals.text = condition().singleGoals.atoms[2].toExpression();
    GoalCombineDialog* dialog = open();
    ASSERT_EQ(dialog->goalCheckButtons.size(), 6u);
    for (int32_t r = 0; r < 6; ++r) {
        const IGCoolButton* button = dialog->goalCheckButtons[size_t(r)];
        EXPECT_EQ(button->id, DialogId + r);
        // Button r has id DialogId + r and sits at y 95 + 15r. For example, r = 5 gives id 5005 at
        // y 170.
        EXPECT_EQ(button->rect, (Rect{25, 95 + 15 * r, 25, 25}));
        EXPECT_TRUE(button->toggle);
        EXPECT_EQ(button->standardPicture, static_cast<IGImageResourceBase*>(loadImage("icncheckgreen1.tga")));
        EXPECT_EQ(button->onOverlayPicture, static_cast<IGImageResourceBase*>(loadImage("icncheckgreen.tga")));
    }
    EXPECT_EQ(dialog->choiceList->valueStore.getItemCount(), 6);
    // The construction log shows the checklist parsed as an "and" of the goals, ending in " )".
    EXPECT_NE(log.find("toParse: and (  "), std::string::npos) << log;
    EXPECT_NE(log.find(" )\n"), std::string::npos) << "the checklist's expression ends in a blank and a bracket";
    EXPECT_EQ(ticks(dialog), (std::vector<bool>{false, false, true, false, false, false}));
    // Only the one stored goal becomes a row, and the goal text shows the stored text verbatim.
    EXPECT_EQ(dialog->currentRowView->rows.size(), 1u);
    EXPECT_EQ(dialog->goalText->caption, condition().singleGoals.text);
    delete dialog;
}

TEST_F(GoalCombine, refresh_ticks_the_goals_of_the_stored_text_in_list_order)
{
    threeGoals(condition().singleGoals);
    const auto& atoms = condition().singleGoals.atoms;
    // The stored text names atom 2 before atom 0, to show that ticks and rows follow the list
    // order rather than the stored order.
    condition().singleGoals.text = "and ( " + atoms[2].toExpression() + ", " + atoms[0].toExpression() + ")";
    GoalCombineDialog* dialog = open();
    // While opening, the parser traces a two-goal list three times.
    EXPECT_EQ(count(log, "glistsize: 2\n"), 3u) << log;
    EXPECT_EQ(ticks(dialog), (std::vector<bool>{true, false, true}));
    ASSERT_EQ(dialog->currentRowView->rows.size(), 2u);
    EXPECT_EQ(dialog->currentRowView->rows[0]->expression, atoms[0].toExpression());
    EXPECT_EQ(dialog->currentRowView->rows[1]->expression, atoms[2].toExpression());
    // A row's caption is the same text the choice list shows for that goal.
    EXPECT_EQ(rowTexts(dialog->currentRowView)[0], dialog->choiceList->valueStore.getItemText(0));

    // Untick the first through its button; switching the list away and back
    // rebuilds the rows from the stored text, so it comes back.
    click(dialog->goalCheckButtons[0]);
    // Unticking removes that goal's row at once, but nothing is stored yet.
    EXPECT_EQ(dialog->currentRowView->rows.size(), 1u);
    click(dialog->listSwitchButton);
    EXPECT_EQ(condition().singleGoalMode, 0);
    EXPECT_EQ(dialog->currentRowView, dialog->secondRowView);
    EXPECT_EQ(dialog->listSwitchButton->caption, loadTableString(47002));
    // The combined list has no goals, so the checklist is empty after switching, and the mode byte
    // is 0.
    EXPECT_TRUE(dialog->goalCheckButtons.empty());
    click(dialog->listSwitchButton);
    EXPECT_EQ(condition().singleGoalMode, 1);
    EXPECT_EQ(dialog->currentRowView, dialog->firstRowView);
    // Switching back rebuilds from the unchanged stored text, so the unapplied untick is undone.
    EXPECT_EQ(ticks(dialog), (std::vector<bool>{true, false, true}));
    delete dialog;
}

TEST_F(GoalCombine, equal_captions_and_a_captionless_goal_stay_paired)
{
    // A goal with no loaded definition, to show how a goal without a caption is listed.
    GoalAtom unknown;
    unknown.function = "no-such-goal";
    unknown.param1 = "1";
    condition().singleGoals.atoms = {unknown, goal("count-buildings", "3"), goal("count-buildings", "3"),
                                     goal("count-characters", "2")};
    const auto& atoms = condition().singleGoals.atoms;
    condition().singleGoals.text = atoms[1].toExpression();
    GoalCombineDialog* dialog = open();
    ASSERT_EQ(dialog->goalCheckButtons.size(), 4u);
    // Without a caption, the goal is listed by its own expression.
    EXPECT_EQ(dialog->choiceList->valueStore.getItemText(0), atoms[0].toExpression()) << "shown by its expression";
    // Atoms 1 and 2 share one expression, so the stored text ticks both and gives two rows.
    EXPECT_EQ(ticks(dialog), (std::vector<bool>{false, true, true, false}));
    ASSERT_EQ(dialog->currentRowView->rows.size(), 2u);

    // Ticking the last goal adds its own expression, not its neighbour's.
    click(dialog->goalCheckButtons[3]);
    ASSERT_EQ(dialog->currentRowView->rows.size(), 3u);
    // The new row carries atom 3's expression, so each button stays paired with its own goal even
    // though the captions repeat.
    EXPECT_EQ(dialog->currentRowView->rows[2]->expression, atoms[3].toExpression());
    delete dialog;
}

TEST_F(GoalCombine, a_condition_on_its_second_list_opens_there)
{
    threeGoals(condition().combinedGoals);
    condition().singleGoalMode = 0;
    condition().combinedGoals.text = condition().combinedGoals.atoms[1].toExpression();
    condition().singleGoals.text = "single text";
    GoalCombineDialog* dialog = open();
    EXPECT_EQ(dialog->currentRowView, dialog->secondRowView);
    EXPECT_TRUE(dialog->secondRowView->visible);
    EXPECT_FALSE(dialog->firstRowView->visible);
    EXPECT_EQ(dialog->listSwitchButton->caption, loadTableString(47002));
    // With singleGoalMode 0 the dialog opens on the combined list, showing its text and ticks.
    EXPECT_EQ(dialog->goalText->caption, condition().combinedGoals.text);
    EXPECT_EQ(ticks(dialog), (std::vector<bool>{false, true, false}));

    click(dialog->applyButton);
    EXPECT_EQ(condition().combinedGoals.text, condition().combinedGoals.atoms[1].toExpression());
    // Applying on the second list writes the combined text and the field at GOAL_TEXT_FIELD in
    // blockA, and leaves the single text as it was.
    EXPECT_EQ(readGoalField(state->mission.blockA.data() + GOAL_TEXT_FIELD), condition().combinedGoals.text);
    EXPECT_EQ(condition().singleGoals.text, "single text");
    delete dialog;
}

TEST_F(GoalCombine, apply_stores_the_ticked_goals_in_list_order)
{
    threeGoals(condition().singleGoals);
    const auto& atoms = condition().singleGoals.atoms;
    GoalCombineDialog* dialog = open();
    IGViewBase* apply = dialog->applyButton;
    // Pressed and released alone change nothing.
    for (int32_t code : {1, 3})
        dialog->onNotify(dialog->goalCheckButtons[2], code), dialog->onNotify(apply, code);
    EXPECT_TRUE(dialog->currentRowView->rows.empty());

    click(dialog->goalCheckButtons[2]);
    click(dialog->goalCheckButtons[0]);
    ASSERT_EQ(dialog->currentRowView->rows.size(), 2u);
    // Rows keep the order in which goals were ticked, atom 2 first.
    EXPECT_EQ(dialog->currentRowView->rows[0]->expression, atoms[2].toExpression()) << "ticking order first";
    click(apply);
    // The stored text is in list order, atom 0 before atom 2, whatever the ticking order was.
    const std::string expected = "and ( " + atoms[0].toExpression() + ", " + atoms[2].toExpression() + ")";
    EXPECT_EQ(condition().singleGoals.text, expected);
    // The single list's text field is read at the start of blockA, and it matches the stored text.
    EXPECT_EQ(readGoalField(state->mission.blockA.data()), expected);
    EXPECT_EQ(dialog->goalText->caption, expected);
    EXPECT_EQ(ticks(dialog), (std::vector<bool>{true, false, true}));

    // The conjunction twice is back at "and"; once, "or" is stored.
    click(dialog->conjunctionButton);
    EXPECT_EQ(dialog->conjunctionButton->caption, loadTableString(41158));
    click(dialog->conjunctionButton);
    EXPECT_EQ(dialog->conjunctionButton->caption, loadTableString(11500));
    click(dialog->conjunctionButton);
    click(apply);
    // substr(3) drops "and", so for example "and ( x, y)" becomes "or ( x, y)".
    EXPECT_EQ(condition().singleGoals.text, "or" + expected.substr(3));

    // Unticked everything: applying stores the empty text.
    click(dialog->goalCheckButtons[0]);
    click(dialog->goalCheckButtons[2]);
    EXPECT_TRUE(dialog->currentRowView->rows.empty());
    // The text is cleared beforehand; the field check after apply still shows the empty result
    // written to blockA.
    condition().singleGoals.text.clear();
    click(apply);
    EXPECT_EQ(condition().singleGoals.text, "");
    EXPECT_EQ(readGoalField(state->mission.blockA.data()), "");
    delete dialog;
}

TEST_F(GoalCombine, a_combined_text_over_511_characters_is_stored_nowhere)
{
    for (int i = 0; i < 6; ++i) {
        GoalAtom atom = goal("count-buildings", std::to_string(i));
        // Each goal carries a 90-character first argument, so six joined goals exceed
        // GOAL_TEXT_MAX.
        atom.param1 = std::string(90, char('a' + i));
        condition().singleGoals.atoms.push_back(atom);
    }
    condition().singleGoals.text = condition().singleGoals.atoms[0].toExpression();
    const std::string before = condition().singleGoals.text;
    const std::string fieldBefore = readGoalField(state->mission.blockA.data());
    GoalCombineDialog* dialog = open();
    for (size_t i = 1; i < 6; ++i)
        click(dialog->goalCheckButtons[i]);
    ASSERT_EQ(dialog->currentRowView->rows.size(), 6u);
    ASSERT_GT(dialog->currentRowView->buildCombinedText().size(), GOAL_TEXT_MAX);
    testing::internal::CaptureStderr();
    click(dialog->applyButton);
    // The oversized apply only logs the error; the stored text, the field and the shown caption
    // all keep their earlier values.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("goal buffer out of range"), std::string::npos);
    EXPECT_EQ(condition().singleGoals.text, before);
    EXPECT_EQ(readGoalField(state->mission.blockA.data()), fieldBefore) << "never cut into the field";
    EXPECT_EQ(dialog->goalText->caption, before);
    delete dialog;
}

TEST_F(GoalCombine, block_157_and_close)
{
    threeGoals(condition().singleGoals);
    GoalCombineDialog* dialog = open();
    const size_t blocks = state->mission.conditionBlocks.size();
    // A stand-alone button carrying the new-condition-block id, used to send that notify directly.
    auto* probe = new IGButton(GoalCombineDialog::NEW_CONDITION_BLOCK_ID, dialog, Rect{0, 0, 1, 1}, "");
    // Code 2 appends one condition block of all zero bytes; the later code 1 appends nothing.
    dialog->onNotify(probe, 2);
    ASSERT_EQ(state->mission.conditionBlocks.size(), blocks + 1);
    for (uint8_t byte : state->mission.conditionBlocks.back())
        ASSERT_EQ(byte, 0);
    dialog->onNotify(probe, 1);
    EXPECT_EQ(state->mission.conditionBlocks.size(), blocks + 1);
    delete probe;

    // Ticks not applied are lost with the dialog; the record keeps its texts.
    condition().singleGoals.text = "kept";
    click(dialog->goalCheckButtons[1]);
    // Code 3 on the close button leaves the dialog open; only the click closes it.
    dialog->onNotify(dialog->closeButton, 3);
    EXPECT_EQ(openDialog(), dialog);
    click(dialog->closeButton);
    EXPECT_EQ(openDialog(), nullptr);
    // The tick made before closing was never applied, so the stored text stays "kept" and the bars
    // come back.
    EXPECT_EQ(condition().singleGoals.text, "kept");
    for (IGViewBase* bar : editorEnvironment->bars())
        EXPECT_TRUE(bar->active);
}

TEST_F(GoalCombine, edit_goals_opens_a_linked_goal_edit_dialog_whose_exit_refreshes_this_one)
{
    addPlayer();
    threeGoals(condition().singleGoals);
    const std::string stored = condition().singleGoals.atoms[0].toExpression();
    condition().singleGoals.text = stored;
    GoalCombineDialog* dialog = open();
    CmpDlgGoalEdit* editor = editGoals(dialog);
    ASSERT_NE(editor, nullptr);
    // The goal edit dialog hangs under the root view, not under this dialog. It links back to this
    // dialog and to the mission, and this dialog goes inactive while it is open.
    EXPECT_EQ(editor->id, GoalCombineDialog::GOAL_EDIT_DIALOG_ID);
    EXPECT_EQ(editor->parent, state->getRootView());
    EXPECT_EQ(editor->combineDialog, dialog);
    EXPECT_EQ(editor->missionRecord, &state->mission);
    EXPECT_FALSE(dialog->active);
    // A second 1000 while one is open opens none.
    dialog->onNotify(dialog->editGoalsButton, 2);
    EXPECT_EQ(dialog->goalEditor, editor);
    int32_t editors = 0;
    for (IGViewBase* view = state->getRootView()->firstChild; view; view = view->next)
        editors += dynamic_cast<CmpDlgGoalEdit*>(view) != nullptr;
    EXPECT_EQ(editors, 1);

    chooseGoal(editor, "count-characters", "North", "9");
    // Control 111 adds the chosen goal as a fourth atom, and control 110 exits the editor.
    click(editor->dialogRoot->childFromID(111));
    ASSERT_EQ(condition().singleGoals.atoms.size(), 4u);
    const std::string added = condition().singleGoals.atoms[3].toExpression();
    click(editor->dialogRoot->childFromID(110));

    // Active and refreshed before the goal edit dialog stored its text.
    EXPECT_EQ(dialog->goalEditor, nullptr);
    EXPECT_EQ(openDialog(), dialog);
    EXPECT_TRUE(dialog->active);
    ASSERT_EQ(dialog->goalCheckButtons.size(), 4u);
    EXPECT_EQ(dialog->goalText->caption, stored);
    // The refresh ran before the editor stored its text: the caption and ticks still reflect the
    // old text, although four goals are now listed.
    EXPECT_EQ(ticks(dialog), (std::vector<bool>{true, false, false, false}));
    const std::string joined = condition().singleGoals.text;
    // The editor's exit stored a text holding the new goal and wrote it to the field as well.
    EXPECT_NE(joined.find(added), std::string::npos) << joined;
    EXPECT_EQ(readGoalField(state->mission.blockA.data()), joined);
    EXPECT_TRUE(barsLocked()) << "the combination dialog is still open";

    // The new goal ticked and applied.
    click(dialog->goalCheckButtons[3]);
    click(dialog->applyButton);
    EXPECT_EQ(dialog->goalText->caption, condition().singleGoals.text);
    EXPECT_NE(condition().singleGoals.text.find(added), std::string::npos);
    click(dialog->closeButton);
    EXPECT_FALSE(barsLocked());
}

TEST_F(GoalCombine, either_dialog_may_go_first)
{
    addPlayer();
    threeGoals(condition().singleGoals);

    // The combination dialog deleted under its goal edit dialog: that one
    // keeps the bars locked, works on and closes alone.
    GoalCombineDialog* dialog = open();
    CmpDlgGoalEdit* editor = editGoals(dialog);
    ASSERT_NE(editor, nullptr);
    // Deleting the combination dialog first clears the editor's link back to it. The editor keeps
    // the bars locked and can still add a goal and exit on its own.
    delete dialog;
    EXPECT_EQ(editor->combineDialog, nullptr);
    EXPECT_TRUE(barsLocked());
    chooseGoal(editor, "count-buildings", "North", "2");
    click(editor->dialogRoot->childFromID(111));
    EXPECT_EQ(condition().singleGoals.atoms.size(), 4u);
    click(editor->dialogRoot->childFromID(110));
    // After its exit the editor is gone from the root, and the bars are free again.
    EXPECT_EQ(state->getRootView()->childFromID(GoalCombineDialog::GOAL_EDIT_DIALOG_ID), nullptr);
    EXPECT_FALSE(barsLocked());
    EXPECT_NE(condition().singleGoals.text.find(condition().singleGoals.atoms[3].toExpression()), std::string::npos);

    // The goal edit dialog deleted other than by its exit: the link goes with it.
    dialog = open();
    editor = editGoals(dialog);
    ASSERT_NE(editor, nullptr);
    // Deleting the editor directly clears the dialog's goalEditor. The bars stay locked until the
    // dialog goes too.
    delete editor;
    EXPECT_EQ(dialog->goalEditor, nullptr);
    EXPECT_TRUE(barsLocked());
    delete dialog;
    EXPECT_FALSE(barsLocked());

    // Both open when the editor goes: the fixture's end tears them down.
    dialog = open();
    // A third pair still opens after both deletion orders, so no stale link was left behind.
    ASSERT_NE(editGoals(dialog), nullptr);
}

} // namespace
