/*
 * Builds the read-only goal overview under the editor's root view. The constructor creates a list
 * box bound to goalItems and fills the store from the current condition of the editor's mission.
 * It then hides and deactivates the two buttons it made, so only the list is used.
 * openGoalViewDialog creates the dialog without keeping the pointer. The destructor unbinds the
 * store before the base part removes the list.
 */
#include "game/dialogs/GoalViewDialog.h"

#include "functional/framework/Trace.h"
#include "functional/framework/TrackedHeap.h"
#include "functional/fs/StringTable.h"
#include "game/editor/EditorEnvironment.h"
#include "game/goals/MissiongoalParser.h"
#include "game/main/Configuration.h"
#include "game/state/EditInGameState.h"
#include "game/state/ListSkin.h"
#include "game/ui/FontCache.h"
#include "game/ui/IGCoolButton.h"
#include "game/ui/IGListBox.h"
#include "game/ui/SkinColours.h"

namespace {


// Null without an editor environment, which openGoalViewDialog takes as nothing to open under.
IGViewBase* editorRoot()
{
    return editorEnvironment ? editorEnvironment->rootView() : nullptr;
}

Rect centredRect()
{
    // Centred 350 by 200: on an 800 by 600 display the corner is at 225, 200.
    return Rect{int32_t(theConfiguration.width >> 1) - 175, int32_t(theConfiguration.height >> 1) - 100, 350, 200};
}

} // namespace

GoalViewDialog::GoalViewDialog()
    : EditorDialogBase(GOAL_VIEW_DIALOG_ID, editorRoot(), centredRect(), std::string(loadTableString(47026)), true,
                       true)
{
    TraceScope scope("GoalViewDialog::GoalViewDialog");
    fixedPosition = true;
    // The list's id is one above the dialog's own.
    goalList = new (TRACKED("GoalViewDialog::GoalViewDialog IGListBox"))
        IGListBox(id + 1, this, Rect{20, 40, 260, 150}, 0, true);
    skinListBox(goalList, &goalItems);
    goalList->font = loadFont("arn_w");
    singleGoalsButton = new (TRACKED("GoalViewDialog::GoalViewDialog IGCoolButton"))
        IGCoolButton(100, this, Rect{325, 150, 25, 25}, true, "");
    combinedGoalsButton = new (TRACKED("GoalViewDialog::GoalViewDialog IGCoolButton"))
        IGCoolButton(101, this, Rect{325, 175, 25, 25}, true, "");
    fillGoalList();
    for (IGCoolButton* button : {singleGoalsButton, combinedGoalsButton}) {
        button->setActive(false);
        button->setVisible(false);
    }
}

GoalViewDialog::~GoalViewDialog()
{
    // The list box goes with the base part and must not draw from the store meanwhile.
    if (goalList)
        goalList->setItemStore(nullptr);
}

void GoalViewDialog::fillGoalList()
{
    auto* editor = dynamic_cast<EditInGameState*>(gameState);
    // Outside the editor state, or with conditionIndex out of range, the list stays empty.
    if (!editor)
        return;
    const MissionRecord& mission = editor->mission;
    if (mission.conditionIndex < 0 || size_t(mission.conditionIndex) >= mission.conditions.size())
        return;
    const MissionCondition& condition = mission.conditions[size_t(mission.conditionIndex)];
    // The text comes from the single or the combined goal list, as singleGoalMode chooses.
    const std::string expression = condition.singleGoalMode ? condition.singleGoals.text : condition.combinedGoals.text;
    // A parser of its own: every opening reads the goal definitions anew.
    MissiongoalParser parser;
    std::vector<std::list<GoalCaption>> lines;
    parser.extractGoalsNice(expression, lines, false, gameSession);
    // Each caption part becomes a list line of its own, in order, empty parts included.
    for (const std::list<GoalCaption>& list : lines)
        for (const GoalCaption& line : list)
            goalItems.addItem(line.text, -1, 0, ListItemColour, nullptr, -1, nullptr, nullptr);
}

void GoalViewDialog::onNotify(IGViewBase*, int32_t)
{
}

void openGoalViewDialog()
{
    if (!editorRoot())
        return;
    new (TRACKED("openGoalViewDialog GoalViewDialog")) GoalViewDialog();
}
