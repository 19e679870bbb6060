// The goal edit dialog: builds the single goals of the edited condition of a
// mission record from a goal type, its arguments, an operator and a value.
// "addagoal" and "remove" change the record at once; deleting the dialog
// stores the goals' joined expression in the record.
#pragma once

#include "game/dialogs/EditorDialogBase.h"
#include "game/ui/IGListItemStore.h"

#include <cstdint>
#include <string>

class ChoiceList;
class EditInGameState;
class GoalAtom;
class GoalCombineDialog;
class IGEdit;
class IGListBox;
class MissionCondition;
class MissionRecord;
struct MissiongoalDefinition;

class CmpDlgGoalEdit : public EditorDialogBase {
public:
    static constexpr int32_t MENU_DIALOG_ID = 60000;

    // The rectangle only seeds the base: the dialog centres itself on the screen.
    CmpDlgGoalEdit(int32_t id, IGViewBase* parent, const Rect& rect, GoalCombineDialog* combineDialog,
                   MissionRecord* missionRecord);
    ~CmpDlgGoalEdit() override;

    void onNotify(IGViewBase* sender, int32_t code) override;
    bool onWheel(const Point<int>& p, int32_t delta) override;
    virtual void updateParameterControls();

    void fillGoalList();
    void addNewGoal();
    void removeSelectedGoal();
    void replaceSelectedGoal();
    // 1 when the controls name a complete goal, else 0 and the goal is not to be used.
    int32_t buildGoalFromControls(GoalAtom& goal);
    bool fillFirstArgChoices();
    bool fillSecondArgChoices();
    bool getPlayerIDFromName(const std::string& name, uint8_t& id);
    void storeGoalExpression();

    int32_t selectedGoalIndex = 0;
    ChoiceList* firstArgChoices = nullptr;
    ChoiceList* secondArgChoices = nullptr;
    ChoiceList* operatorChoices = nullptr;
    ChoiceList* definitionChoices = nullptr;
    IGListBox* goalList = nullptr;
    IGListItemStore goalListItems;
    IGEdit* valueEdit = nullptr;
    ChoiceList* valueChoices = nullptr;
    GoalCombineDialog* combineDialog = nullptr;
    MissionRecord* missionRecord = nullptr;

private:
    EditInGameState* editState() const;
    MissionCondition* editedCondition() const;
    // The definition of the selected goal type row, or null.
    const MissiongoalDefinition* selectedDefinition() const;
    void fillDefinitionChoices();
    void fillOperatorChoices();
    void onGoalTypeChosen();
    // The rows of one parameter kind; partyOf names the player whose party
    // limits "unitTypeHum" and "unitTypeInv", empty for every type.
    void fillArgChoices(ChoiceList& list, const std::string& kind, const std::string& function, bool second,
                        const std::string& partyOf);
    // The goal's rendered text, or its expression when that renders empty.
    std::string goalRowText(const GoalAtom& goal);
    void appendGoalRow(const std::string& text);
    // The joined expression of the goals, one of them replaced or one added.
    std::string joinedExpression(const GoalAtom* replaced, int32_t at, const GoalAtom* added);
};

// Menu entry 402: the goals of condition 0 of the editor's mission; nothing
// without players.
void openGoalEditDialog();
