// The goal overview and the new map dialog on the started editor.
#include "DocumentDialogRig.h"

#include "functional/fs/StringTable.h"
#include "functional/random/CRandom.h"
#include "game/dialogs/GoalViewDialog.h"
#include "game/dialogs/NewMapDialog.h"
#include "game/editor/UndoStack.h"
#include "game/dialogs/ChoiceList.h"
#include "game/gfx/MapMgr.h"
#include "game/state/TerrainClasses.h"
#include "game/ui/IGComboBox.h"
#include "game/ui/IGListBox.h"

#include <gtest/gtest.h>

namespace {

// An "and" of three goal calls; the first test asserts that the renderer turns it into three
// lines, and that check is what lets the comparisons that follow mean anything.
constexpr const char* ThreeGoals =
    "and ( greater (count-buildings(4),3 ), destroy-opponent(5), destroyRobberFortress())";

// Fixture helpers that fetch the open dialogs by their ids; after a dialog closes they return
// nullptr, which the tests use to see that it is gone.
struct GoalsAndNewMap : DocumentDialogRig {
    GoalViewDialog* goals() const { return dialog<GoalViewDialog>(GOAL_VIEW_DIALOG_ID); }
    NewMapDialog* newMap() const { return dialog<NewMapDialog>(NEW_MAP_DIALOG_ID); }
    // Reads the goal list box's item texts in display order. Each item's colour is also checked on
    // the way, so every lines() call is a colour check too, and a failure names the item's index.
    std::vector<std::string> lines(const GoalViewDialog* d) const
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < d->goalItems.getItemCount(); ++i) {
            EXPECT_EQ(d->goalItems.getItemColor(i), 0xFDDD) << i;
            out.push_back(d->goalItems.getItemText(i));
        }
        return out;
    }
    // Builds the expected overview text through the same goal parser: every caption of every
    // parsed list is flattened into one vector, in order. The tests therefore compare the dialog
    // against the parser and never spell out caption wording.
    std::vector<std::string> rendered(const std::string& expression) const
    {
        MissiongoalParser parser;
        std::vector<std::list<GoalCaption>> out;
        parser.extractGoalsNice(expression, out, false, session);
        std::vector<std::string> texts;
        for (const auto& list : out)
            for (const GoalCaption& line : list)
                texts.push_back(line.text);
        return texts;
    }
};

// singleGoalMode 1 shows the single goals; 0 shows the combined goals. For the combined "or" only
// destroy-opponent(6) is expected, so the unknown function adds no line.
TEST_F(GoalsAndNewMap, the_overview_lists_the_goals_of_the_current_condition_in_order)
{
    MissionCondition& condition = state->mission.conditions[0];
    condition.singleGoals.text = ThreeGoals;
    condition.combinedGoals.text = "or ( destroy-opponent(6), no-such-goal(1))";
    // The expectations are rendered before any dialog opens, so they cannot be affected by the
    // dialog's own use of the state.
    const struct {
        uint8_t singleMode;
        std::vector<std::string> expected;
    } cases[] = {
        {1, rendered(ThreeGoals)},
        {0, rendered(" destroy-opponent(6)")},
    };
    // Guards against an empty rendering, which would let both cases pass with an empty list box.
    ASSERT_EQ(cases[0].expected.size(), 3u);
    for (const auto& c : cases) {
        condition.singleGoalMode = c.singleMode;
        // Each case opens a fresh dialog and deletes it at the end. This shows that the bars go
        // inactive while it is open and come back on a plain delete, not only on a close click.
        openGoalViewDialog();
        GoalViewDialog* d = goals();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(lines(d), c.expected) << "an unknown function gives no line";
        EXPECT_EQ(d->goalList->id, 999);
        EXPECT_EQ(d->goalList->rect, (Rect{20, 40, 260, 150}));
        EXPECT_EQ(d->rect, (Rect{337, 284, 350, 200}));
        // The single and combined list buttons exist but are neither shown nor usable in this
        // overview.
        EXPECT_FALSE(d->singleGoalsButton->visible || d->singleGoalsButton->active);
        EXPECT_FALSE(d->combinedGoalsButton->visible || d->combinedGoalsButton->active);
        EXPECT_FALSE(barsActive());
        d->onNotify(d->goalList, 10);  // a click on a line changes nothing
        EXPECT_EQ(lines(d), c.expected);
        delete d;
        EXPECT_TRUE(barsActive());
    }
    // Viewing the goals under either mode leaves the stored single-goal text untouched.
    EXPECT_EQ(condition.singleGoals.text, ThreeGoals);
}

TEST_F(GoalsAndNewMap, closing_the_minimised_overview_leaves_the_bars_active)
{
    openGoalViewDialog();
    GoalViewDialog* d = goals();
    ASSERT_NE(d, nullptr);
    // A freshly started mission has no goals, so the list is empty but the dialog still opens.
    EXPECT_TRUE(lines(d).empty()) << "a new mission has no goals";
    click(d->minimizeButton);
    // Minimising does not make the dialog modal: the bars stay active while it is minimised.
    EXPECT_TRUE(d->minimized);
    EXPECT_TRUE(barsActive());
    // The close button is hit by a screen point 5 pixels inside its absolute position. The click
    // therefore goes through hit testing on the minimised dialog rather than a direct notify.
    Rect close;
    d->closeButton->getAbsolutePosition(close);
    clickAt({close.x + 5, close.y + 5});
    EXPECT_EQ(goals(), nullptr);
    EXPECT_TRUE(barsActive());
}

TEST_F(GoalsAndNewMap, the_new_map_dialog_offers_four_terrain_classes)
{
    openNewMapDialog();
    NewMapDialog* d = newMap();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->rect, (Rect{362, 234, 300, 300}));
    EXPECT_TRUE(d->fixedPosition);
    EXPECT_FALSE(barsActive());
    IGComboBox* combo = d->terrainChoices->control;
    ASSERT_EQ(combo, d->childFromID(2000));
    // Table string ids for the four list rows in display order. They are compared through
    // loadTableString, so the test holds for any string table.
    const unsigned texts[] = {41133, 41582, 41580, 41581};
    ASSERT_EQ(d->terrainChoices->keyStore.getItemCount(), 4);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(d->terrainChoices->keyStore.getItemText(i), loadTableString(texts[i])) << i;
    // The first row starts selected, and the combo's own text shows that row's string.
    EXPECT_EQ(combo->getListBox()->getSelection(), 0);
    EXPECT_EQ(combo->getText(), loadTableString(41133));
    // Controls 997 and 1234 exist in the dialog but are hidden and inactive.
    for (int32_t hidden : {997, 1234}) {
        IGViewBase* control = d->childFromID(hidden);
        ASSERT_NE(control, nullptr) << hidden;
        EXPECT_FALSE(control->visible || control->active) << hidden;
    }
    EXPECT_EQ(d->childFromID(1000)->rect, (Rect{190, 260, 100, 30}));
    const struct {
        int32_t row;
        uint8_t terrainClass;
    } rows[] = {{0, 0}, {3, 3}, {-1, 0}, {4, 0}};
    for (const auto& r : rows) {
        combo->getListBox()->setSelection(r.row);
        EXPECT_EQ(d->selectedTerrainClass(), r.terrainClass) << r.row;
    }
    // Control 996 closes the dialog, which gives the bars back.
    click(d->childFromID(996));
    EXPECT_EQ(newMap(), nullptr);
    EXPECT_TRUE(barsActive());
}

TEST_F(GoalsAndNewMap, a_declined_create_changes_nothing_and_keeps_the_dialog)
{
    openNewMapDialog();
    NewMapDialog* d = newMap();
    ASSERT_NE(d, nullptr);
    d->terrainChoices->control->getListBox()->setSelection(2);
    // Snapshot of every terrain cell, row by row, taken before create is clicked, for comparison
    // after the box is declined.
    std::vector<uint32_t> cells;
    for (uint32_t y = 0; y < session->mapStore.getHeight(); ++y)
        for (uint32_t x = 0; x < session->mapStore.getWidth(); ++x)
            cells.push_back(session->mapStore.getTerrainAt({int32_t(x), int32_t(y)}));
    {
        // The answerer replies Cancel to the confirmation box and records its text, which is "|"
        // followed by table string 47064. Its scope ends before the checks below.
        BoxAnswerer cancel({BoxAnswerer::Cancel});
        click(d->childFromID(1000));
        ASSERT_EQ(cancel.boxes.size(), 1u);
        EXPECT_EQ(cancel.boxes[0], "|" + std::string(loadTableString(47064)));
    }
    // The same dialog object is still open with row 2 still selected, so a declined create keeps
    // the user's choice.
    ASSERT_EQ(newMap(), d);
    EXPECT_EQ(d->terrainChoices->control->getListBox()->getSelection(), 2);
    // The cells are walked in the same row-major order as the snapshot, so the index i lines up
    // with it.
    size_t i = 0;
    for (uint32_t y = 0; y < session->mapStore.getHeight(); ++y)
        for (uint32_t x = 0; x < session->mapStore.getWidth(); ++x)
            ASSERT_EQ(session->mapStore.getTerrainAt({int32_t(x), int32_t(y)}), cells[i++]);
    delete d;
}

TEST_F(GoalsAndNewMap, a_confirmed_create_covers_the_map_with_the_chosen_class_and_keeps_the_players)
{
    // Adds player 4 with a start position, so the test can show that a new map keeps players and
    // their start positions.
    const RecordHandle p4 = session->newPlayer(4, 100, "North", false, 1, 2, true);
    ASSERT_NE(p4, 0u);
    state->fillPlayerData();
    ASSERT_EQ(state->playerCount, 1);
    state->players[1].startPos = StartPosition{640.0f, 320.0f};
    // One undo action is pushed so the test can show that a confirmed create empties the stack.
    newUndoAction(UndoAction{});
    ASSERT_EQ(undoStack().count(), 1);
    openNewMapDialog();
    NewMapDialog* d = newMap();
    ASSERT_NE(d, nullptr);
    d->terrainChoices->control->getListBox()->setSelection(2);
    {
        BoxAnswerer ok({BoxAnswerer::Ok});
        click(d->childFromID(1000));
    }
    EXPECT_EQ(newMap(), nullptr);
    EXPECT_TRUE(barsActive());
    const MapMgr& mgr = *session->mapStore.getMapMgr();
    for (uint32_t y = 0; y < session->mapStore.getHeight(); ++y)
        for (uint32_t x = 0; x < session->mapStore.getWidth(); ++x) {
            // Bits 8 to 11 of a cell hold its terrain type. For example, 0x0230 gives (0x0230 >>
            // 8) & 0xF = 2. The class of that type must equal 2, the row selected above.
            const uint32_t type = (session->mapStore.getTerrainAt({int32_t(x), int32_t(y)}) >> 8) & 0xF;
            ASSERT_EQ(terrainClassOf(mgr, type), 2) << x << "," << y;
        }
    EXPECT_EQ(state->playerCount, 1);
    EXPECT_EQ(state->players[1].getName(), "North");
    EXPECT_EQ(state->players[1].startPos.x, 640.0f);
    // The player survives but owns no units after the new map.
    EXPECT_EQ(session->database->firstChild(p4, session->relations.Player2Unit), 0u);
    EXPECT_EQ(undoStack().count(), 0);
    state->playerCount = 0;
}

TEST_F(GoalsAndNewMap, the_resource_density_lies_between_1024_and_1535)
{
    // Four seeds, including the largest unsigned value, each with 200 draws. Every draw must fall
    // inside the 512 values from 1024 to 1535.
    for (uint32_t seed : {1u, 7u, 12345u, 0xFFFFFFFFu}) {
        crtSrand(seed);
        for (int i = 0; i < 200; ++i) {
            const int32_t density = newMapResourceDensity();
            ASSERT_GE(density, 1024);
            ASSERT_LE(density, 1535);
        }
    }
    // Reseeding with 1 repeats the first draw, which ties the density to the generator crtSrand
    // seeds.
    crtSrand(1);
    const int32_t first = newMapResourceDensity();
    crtSrand(1);
    EXPECT_EQ(newMapResourceDensity(), first) << "the density comes from the seeded generator";
}

} // namespace
