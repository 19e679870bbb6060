// The goal combination dialog: the goals of one of the current condition's
// two goal lists with a check button each, joined by "and" or "or" into one
// expression that the apply button stores as the list's goal text. Nothing
// in the editor opens it; it works in place on the editor's mission record.
#pragma once

#include "game/dialogs/EditorDialogBase.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ChoiceList;
class CmpDlgGoalEdit;
class GoalRowView;
class IGCoolButton;
class IGStaticText;
class MissionCondition;
class MissionRecord;
struct GoalList;

class GoalCombineDialog : public EditorDialogBase {
public:
    static constexpr int32_t CLOSE_ID = 666;
    static constexpr int32_t EDIT_GOALS_ID = 1000;
    static constexpr int32_t LIST_SWITCH_ID = 2000;
    static constexpr int32_t APPLY_ID = 3000;
    static constexpr int32_t GOAL_TEXT_ID = 444;
    static constexpr int32_t ROW_VIEW_ID = 888;
    static constexpr int32_t CONJUNCTION_ID = 30000;
    static constexpr int32_t NEW_CONDITION_BLOCK_ID = 157;
    static constexpr int32_t GOAL_EDIT_DIALOG_ID = 123;

    GoalCombineDialog(int32_t id, IGViewBase* parent, const Rect& rect, const std::string& title);
    ~GoalCombineDialog() override;

    void onNotify(IGViewBase* sender, int32_t code) override;
    bool onWheel(const Point<int>& p, int32_t delta) override;

    // "and", "or", or empty, by the conjunction button's caption.
    std::string conjunctionWord() const;
    // One check button and one choice row per goal of the selected list, in list order.
    void rebuildGoalChecklist();
    void updateInterface();

    MissionRecord* missionRecord = nullptr;
    std::unique_ptr<ChoiceList> choiceList;
    std::vector<IGCoolButton*> goalCheckButtons;
    IGCoolButton* closeButton = nullptr;
    IGCoolButton* editGoalsButton = nullptr;
    IGCoolButton* listSwitchButton = nullptr;
    IGCoolButton* applyButton = nullptr;
    IGStaticText* goalText = nullptr;
    GoalRowView* firstRowView = nullptr;
    GoalRowView* secondRowView = nullptr;
    GoalRowView* currentRowView = nullptr;
    IGCoolButton* conjunctionButton = nullptr;
    // The goal edit dialog opened from here while it lives; not owned (it is
    // a child of the root view). Whichever of the two goes first cuts the link.
    CmpDlgGoalEdit* goalEditor = nullptr;

private:
    MissionCondition* currentCondition() const;
    GoalList* selectedList() const;
    // Each goal's caption, or its expression when the caption renders empty.
    std::vector<std::string> goalCaptions(const GoalList& list);
    void toggleGoal(int32_t senderId);
    // Button 1000: inactive under a goal edit dialog linked to this one.
    void openGoalEditor();
    void deleteCheckButtons();
};
