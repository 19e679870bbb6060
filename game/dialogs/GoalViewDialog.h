// The read-only overview of the mission's goals: one line per goal of the
// current condition, rendered from the goal definitions' captions. Modal,
// fixed, closed with its title bar's close button.
#pragma once

#include "game/dialogs/EditorDialogBase.h"
#include "game/ui/IGListItemStore.h"

class IGCoolButton;
class IGListBox;

constexpr int32_t GOAL_VIEW_DIALOG_ID = 998;

class GoalViewDialog : public EditorDialogBase {
public:
    GoalViewDialog();
    ~GoalViewDialog() override;

    // Swallows the list's and the hidden buttons' notifications.
    void onNotify(IGViewBase* sender, int32_t code) override;
    // Appends the lines of the current condition's goals to goalItems.
    void fillGoalList();

    IGListItemStore goalItems{13};
    IGListBox* goalList = nullptr;
    IGCoolButton* singleGoalsButton = nullptr;
    IGCoolButton* combinedGoalsButton = nullptr;
};

// Opens the overview under the editor's root view; nothing without an editor frame.
void openGoalViewDialog();
