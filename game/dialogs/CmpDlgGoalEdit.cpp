/*
 * Edits the single goals held by the selected condition of a mission record. The constructor loads
 * the dialog layout and creates combo boxes for goal type, two arguments, operator and value. It
 * fills the type and operator rows and lists the existing goals; onNotify then routes each control
 * event. Choosing a goal type shows or hides the value, second-argument and operator controls and
 * refills the argument rows from the definition's parameter kinds, and the second argument's rows
 * depend on the first argument's value. buildGoalFromControls turns the current choices into a
 * GoalAtom that addNewGoal appends to both the condition and the row list, and the destructor
 * writes the goals' "and"-joined expression back to the record.
 */
#include "game/dialogs/CmpDlgGoalEdit.h"

#include "functional/dialog/DialogSymbolTable.h"
#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/framework/TrackedHeap.h"
#include "functional/fs/StringTable.h"
#include "game/core/CommandMap.h"
#include "game/core/TextVariables.h"
#include "game/db/DataBase.h"
#include "game/dialogs/ChoiceList.h"
#include "game/dialogs/DialogLoader.h"
#include "game/dialogs/GoalCombineDialog.h"
#include "game/dialogs/GoalRowView.h"
#include "game/editor/EditorEnvironment.h"
#include "game/goals/MissionRecord.h"
#include "game/session/GameSession.h"
#include "game/session/RecordFields.h"
#include "game/state/EditInGameState.h"
#include "game/state/IGPlayEnvironment.h"
#include "game/state/ListSkin.h"
#include "game/ui/FontCache.h"
#include "game/ui/IGComboBox.h"
#include "game/ui/IGEdit.h"
#include "game/ui/IGImage.h"
#include "game/ui/IGListBox.h"
#include "game/ui/SkinColours.h"

#include <cctype>
#include <list>
#include <vector>

namespace {

// The dialog's size; the constructor centres a rectangle of this size on the editor screen.
constexpr int32_t DIALOG_WIDTH = 800;
constexpr int32_t DIALOG_HEIGHT = 250;
// ROW_HEIGHT is the row height given to the goal list's item store; EDIT_HEIGHT is the field
// height of each combo box and of the value edit.
constexpr int32_t ROW_HEIGHT = 13;
constexpr int32_t EDIT_HEIGHT = 16;

// Ids of the controls this dialog reacts to; onNotify ignores any sender outside
// TYPE_LIST..REMOVE. VALUE is shared by the value combo box and the value edit, which take the
// same place and are shown one at a time.
enum ControlId : int32_t {
    TYPE_LIST = 100,
    FIRST_ARG = 104,
    SECOND_ARG = 105,
    VALUE = 107,
    EXIT = 110,
    ADD_GOAL = 111,
    OPERATOR = 114,
    GOAL_LIST = 116,
    REMOVE = 125,
};

// The notification codes onNotify expects: CLICKED_CODE from the buttons, SELECTED_CODE from list
// and combo selections.
constexpr int32_t CLICKED_CODE = 2;
constexpr int32_t SELECTED_CODE = 10;

// Pairs a string-table caption shown in the operator combo with the operator word stored in the
// goal. Row order matters: fillOperatorChoices selects row 2, the GOAL_OP_GREATER entry, as the
// default.
struct OperatorRow {
    uint16_t textId;
    const char* word;
};
constexpr OperatorRow OPERATOR_ROWS[] = {
    {41663, GOAL_OP_LESS},        {41664, GOAL_OP_EQUALS},         {41665, GOAL_OP_GREATER},
    {41666, GOAL_OP_LESS_EQUALS}, {41667, GOAL_OP_GREATER_EQUALS},
};

// Captions shown in place of the raw "peace" and "war" values; the goal still stores the raw word.
constexpr uint16_t PEACE_TEXT = 41650;
constexpr uint16_t WAR_TEXT = 41661;

// Active and visible are switched together, so a hidden control takes no input. A null view is
// ignored, which lets callers pass a ChoiceList control that may be unset.
void showControl(IGViewBase* view, bool on)
{
    if (!view)
        return;
    view->setActive(on);
    view->setVisible(on);
}

// Keys and values sit in parallel stores, so both are cleared together to keep row indices paired.
void clearChoices(ChoiceList& list)
{
    list.keyStore.clear();
    list.valueStore.clear();
}

// The value of the row the list part selects; a row its store no longer has
// is no choice.
bool chosenValue(const ChoiceList& list, std::string& value)
{
    if (!list.control || !list.control->getListBox())
        return false;
    const int32_t row = list.control->getListBox()->getSelection();
    // The selection index comes from the list box while the value comes from the store; after a
    // refill an old index can exceed the new row count.
    if (row < 0 || row >= list.valueStore.getItemCount())
        return false;
    value = list.valueStore.getItemText(row);
    return true;
}

// Accepts an optional leading sign followed by at least one digit and nothing else: "-12" and "7"
// pass, while "", "+", "1.5" and " 3" fail.
bool isSignedInteger(const std::string& text)
{
    size_t at = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    if (at == text.size())
        return false;
    for (; at < text.size(); ++at)
        if (!std::isdigit(static_cast<unsigned char>(text[at])))
            return false;
    return true;
}

// Leading blanks, a sign and the digits after it; 0 without digits.
int64_t leadingNumber(const std::string& text)
{
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    int64_t number = 0;
    // Digits are added only while the number is below 1000000, so a long digit run stops growing
    // instead of overflowing. For example, "  -2x" gives -2 and "abc" gives 0.
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
        if (number < 1000000)
            number = number * 10 + (text[at] - '0');
    return negative ? -number : number;
}

// Tells whether a unit class fits a parameter kind: "unitType" takes every class except natural
// objects, "unitTypeHum" takes persons and buildings, and "unitTypeInv" takes inventions. Any
// other kind matches nothing, and the result is used as a truth value.
uint8_t unitClassFilterMatches(const std::string& kind, uint8_t unitClass)
{
    if (kind == "unitType")
        return unitClass != Fields::UnitClasses::NaturalObject;
    if (kind == "unitTypeRes")
        return unitClass == 3;
    if (kind == "unitTypeHum")
        return unitClass == Fields::UnitClasses::Person || unitClass == Fields::UnitClasses::Building;
    if (kind == "unitTypeInv")
        return unitClass == Fields::UnitClasses::Invention;
    return false;
}

// These are the parameter kinds whose rows come from unit property records, the same four names
// that unitClassFilterMatches tells apart.
bool isUnitKind(const std::string& kind)
{
    return kind == "unitType" || kind == "unitTypeRes" || kind == "unitTypeHum" || kind == "unitTypeInv";
}

} // namespace

// Each ChoiceList is created, given its combo box and bound with fillControl before rows are added
// to it. The goal-type rows exist before the first goal's type is looked up, and that type is
// chosen before the goal list is filled.
CmpDlgGoalEdit::CmpDlgGoalEdit(int32_t id, IGViewBase* parent, const Rect& rect, GoalCombineDialog* combineDialog,
                               MissionRecord* missionRecord)
    : EditorDialogBase(id, parent, rect, "", true, false), goalListItems(ROW_HEIGHT)
{
    fixedPosition = true;
    this->combineDialog = combineDialog;
    this->missionRecord = missionRecord;
    selectedGoalIndex = 0;

    firstArgChoices = new ChoiceList();
    secondArgChoices = new ChoiceList();
    definitionChoices = new ChoiceList();
    operatorChoices = new ChoiceList();
    valueChoices = new ChoiceList();

    // Names in the dialog description map to control ids only while it loads, and
    // clearDialogSymbols drops them afterwards. "cancel", "expression", "desc" and "wert" get ids
    // that onNotify does not act on.
    registerDialogSymbol("typelist", TYPE_LIST);
    registerDialogSymbol("cancel", 101);
    registerDialogSymbol("expression", 106);
    registerDialogSymbol("valueEdit", VALUE);
    registerDialogSymbol("exit", EXIT);
    registerDialogSymbol("addagoal", ADD_GOAL);
    registerDialogSymbol("remove", REMOVE);
    registerDialogSymbol("desc", 126);
    registerDialogSymbol("wert", 127);
    const Rect local{0, 0, DIALOG_WIDTH, DIALOG_HEIGHT};
    dialogRoot = loadDialog("cmpgoaledit800.dlg", this, &local);
    clearDialogSymbols();

    // Centres the dialog. On an editor screen 1024 wide and 768 high it sits at x 112, y 259;
    // onPosition applies the new rectangle.
    this->rect = Rect{editorScreenRect.width / 2 - DIALOG_WIDTH / 2, editorScreenRect.height / 2 - DIALOG_HEIGHT / 2,
                      DIALOG_WIDTH, DIALOG_HEIGHT};
    onPosition();

    // Shows one row per goal of the edited condition. The rows live in goalListItems and must stay
    // paired, index by index, with condition->singleGoals.atoms.
    goalList = new (TRACKED("CmpDlgGoalEdit goal list")) IGListBox(GOAL_LIST, this, Rect{175, 115, 450, 85}, 0, true);
    skinListBox(goalList, &goalListItems);
    goalList->font = loadFont("arn_w");

    // The value combo box is reachable only through valueChoices->control. It starts hidden, while
    // the edit starts visible with "100", the same default buildGoalFromControls writes into an
    // empty edit.
    auto* valueBox = new (TRACKED("CmpDlgGoalEdit value list"))
        IGComboBox(VALUE, this, Rect{325, 30, 100, 100}, EDIT_HEIGHT, 0);
    valueChoices->control = valueBox;
    valueChoices->fillControl();

    valueEdit = new (TRACKED("CmpDlgGoalEdit value edit")) IGEdit(VALUE, this, Rect{325, 30, 70, EDIT_HEIGHT}, "");
    valueEdit->setMultiLine(false);
    valueEdit->setMaxLength(32, 0);
    valueEdit->setShowFrame(true, OptionsFrameColour);
    valueEdit->setText("100", true);
    showControl(valueBox, false);
    showControl(valueEdit, true);

    firstArgChoices->control = new (TRACKED("CmpDlgGoalEdit first argument"))
        IGComboBox(FIRST_ARG, this, Rect{420, 30, 170, 140}, EDIT_HEIGHT, 0);
    firstArgChoices->fillControl();
    secondArgChoices->control = new (TRACKED("CmpDlgGoalEdit second argument"))
        IGComboBox(SECOND_ARG, this, Rect{610, 30, 170, 140}, EDIT_HEIGHT, 0);
    secondArgChoices->fillControl();
    // The goal-type combo's row index equals the index into goalParser.definitions, which
    // selectedDefinition relies on.
    definitionChoices->control = new (TRACKED("CmpDlgGoalEdit goal types"))
        IGComboBox(TYPE_LIST, this, Rect{120, 30, 195, 155}, EDIT_HEIGHT, 0);
    definitionChoices->fillControl();

    // Definitions fill the type rows first, so a row index found for the first goal below is
    // valid.
    fillDefinitionChoices();
    fillOperatorChoices();

    selectedGoalIndex = 0;
    MissionCondition* condition = editedCondition();
    if (!condition || condition->singleGoals.atoms.empty()) {
        CmpDlgGoalEdit::updateParameterControls();
    } else if (EditInGameState* state = editState()) {
        // The row of the first goal's definition, found by index: captions
        // are not function names.
        const GoalAtom& first = condition->singleGoals.atoms[size_t(selectedGoalIndex)];
        const auto& definitions = state->goalParser.definitions;
        // Only the first matching definition is used. When none matches, no type row is selected
        // and the controls stay as created.
        for (size_t i = 0; i < definitions.size(); ++i) {
            if (definitions[i].function != first.function)
                continue;
            definitionChoices->control->getListBox()->setSelection(int32_t(i));
            onGoalTypeChosen();
            break;
        }
    }
    // Afterwards selectedGoalIndex is the last row, or -1 when there are no goals.
    fillGoalList();
}

CmpDlgGoalEdit::~CmpDlgGoalEdit()
{
    if (combineDialog) {
        if (combineDialog->goalEditor == this)
            combineDialog->goalEditor = nullptr;
        // The combination dialog under this one keeps the bars locked.
        if (combineDialog->modal)
            modal = false;
        combineDialog = nullptr;
    }
    // Only valueEdit and the choice lists are deleted here. The combo boxes, the operator combo
    // and the goal list were created with this dialog as their parent.
    delete valueEdit;
    valueEdit = nullptr;
    for (ChoiceList** list :
         {&firstArgChoices, &secondArgChoices, &definitionChoices, &operatorChoices, &valueChoices}) {
        delete *list;
        *list = nullptr;
    }
    // The editor going deletes its views after its record: nothing to store into then.
    if (editState())
        storeGoalExpression();
    refreshEditorEnvironment(true);
}

// This is null when the current game state is not the in-game editor; most methods then return
// without effect.
EditInGameState* CmpDlgGoalEdit::editState() const { return dynamic_cast<EditInGameState*>(gameState); }

// Returns null without a record or when conditionIndex lies outside conditions; for example, index
// 2 with two conditions gives null.
MissionCondition* CmpDlgGoalEdit::editedCondition() const
{
    if (!missionRecord || missionRecord->conditionIndex < 0 ||
        size_t(missionRecord->conditionIndex) >= missionRecord->conditions.size())
        return nullptr;
    return &missionRecord->conditions[size_t(missionRecord->conditionIndex)];
}

const MissiongoalDefinition* CmpDlgGoalEdit::selectedDefinition() const
{
    EditInGameState* state = editState();
    if (!state || !definitionChoices || !definitionChoices->control || !definitionChoices->control->getListBox())
        return nullptr;
    // The row maps directly to goalParser.definitions because fillDefinitionChoices adds one row
    // per definition, in order.
    const int32_t row = definitionChoices->control->getListBox()->getSelection();
    if (row < 0 || size_t(row) >= state->goalParser.definitions.size())
        return nullptr;
    return &state->goalParser.definitions[size_t(row)];
}

// Loads the goal definitions on first use and adds one type row per definition with an empty
// value, so the row number is the definition index.
void CmpDlgGoalEdit::fillDefinitionChoices()
{
    EditInGameState* state = editState();
    if (!state)
        return;
    if (!state->goalParser.loaded)
        state->goalParser.loadGoals();
    for (const MissiongoalDefinition& definition : state->goalParser.definitions) {
        std::string caption = loadTableString(definition.captionId);
        // Only captions containing %VALUE% are expanded; %VALUE%, %PARAM1% and %PARAM2% are each
        // set to '*' and expanded in turn. A caption with only %PARAM1% keeps its placeholder.
        if (caption.find("%VALUE%") != std::string::npos) {
            for (const char* variable : {"%VALUE%", "%PARAM1%", "%PARAM2%"}) {
                setTextVariable(variable, "'*'");
                expandTextVariables(caption);
            }
        }
        definitionChoices->add(caption, "");
    }
}

// The operator combo is created here, not in the constructor. Keys are translated captions and
// values the operator words stored in the goal; row 2 is the default.
void CmpDlgGoalEdit::fillOperatorChoices()
{
    operatorChoices->control = new (TRACKED("CmpDlgGoalEdit operators"))
        IGComboBox(OPERATOR, this, Rect{5, 30, 110, 110}, EDIT_HEIGHT, 0);
    operatorChoices->fillControl();
    for (const OperatorRow& row : OPERATOR_ROWS)
        operatorChoices->add(loadTableString(row.textId), row.word);
    operatorChoices->control->setSelection(2, false);
}

// Routes control events by sender id. Any id outside TYPE_LIST..REMOVE, and any code other than
// the one each case expects, is ignored.
void CmpDlgGoalEdit::onNotify(IGViewBase* sender, int32_t code)
{
    if (!sender || sender->id < TYPE_LIST || sender->id > REMOVE)
        return;
    switch (sender->id) {
    case TYPE_LIST:
        if (code == SELECTED_CODE)
            onGoalTypeChosen();
        break;
    case FIRST_ARG:
    case SECOND_ARG:
        // A change of either argument refills both argument lists, since the second list's rows
        // depend on the first argument's value.
        if (code == SELECTED_CODE) {
            fillFirstArgChoices();
            fillSecondArgChoices();
            updateParameterControls();
        }
        break;
    case EXIT:
        if (code == CLICKED_CODE) {
            // The combination dialog is refreshed before the goals' text is
            // stored: it shows that text from its next refresh on.
            if (combineDialog) {
                combineDialog->setActive(true);
                combineDialog->updateInterface();
            }
            // Deleting stores the goals; nothing of the dialog is touched afterwards.
            delete this;
            return;
        }
        break;
    case ADD_GOAL:
        // The null checks guard controls the destructor clears. addNewGoal changes nothing when
        // the controls do not name a complete goal.
        if (code == CLICKED_CODE && definitionChoices->control && valueChoices && valueEdit) {
            addNewGoal();
            updateParameterControls();
        }
        break;
    case GOAL_LIST:
        // The selected row is taken as the index of the goal that removeSelectedGoal and
        // replaceSelectedGoal act on.
        if (code == SELECTED_CODE && goalList)
            selectedGoalIndex = goalList->getSelection();
        break;
    case REMOVE:
        if (code == CLICKED_CODE)
            removeSelectedGoal();
        break;
    default:
        break;
    }
}

// Answers true for every wheel event, whatever its position or delta.
bool CmpDlgGoalEdit::onWheel(const Point<int>&, int32_t)
{
    return true;
}

void CmpDlgGoalEdit::updateParameterControls()
{
    if (!definitionChoices || !definitionChoices->control || !firstArgChoices || !firstArgChoices->control ||
        !secondArgChoices || !secondArgChoices->control || !firstArgChoices->control->getListBox() ||
        !secondArgChoices->control->getListBox() || !operatorChoices)
        return;
    // A goal type row is always selected while definitions are loaded;
    // without definitions there is nothing to set the controls from.
}

// Shows the value combo when the definition lists allowed values, otherwise the free value edit.
// It shows the second argument only with GOALDEF_SECOND_PARAM, and the operator only without
// GOALDEF_MUST_EQUAL. Both argument lists are refilled, reset to row 0 and have their edit text
// cleared.
void CmpDlgGoalEdit::onGoalTypeChosen()
{
    const MissiongoalDefinition* definition = selectedDefinition();
    if (!definition)
        return;
    IGComboBox* valueBox = valueChoices->control;
    if (!definition->values.empty()) {
        clearChoices(*valueChoices);
        // For "peace" and "war" the key is a translated caption and the value the raw word. Other
        // allowed values get an empty value, which ChoiceList fills with the key's text.
        for (const std::string& allowed : definition->values) {
            if (allowed == "peace")
                valueChoices->add(loadTableString(PEACE_TEXT), allowed);
            else if (allowed == "war")
                valueChoices->add(loadTableString(WAR_TEXT), allowed);
            else
                valueChoices->add(allowed, "");
        }
        showControl(valueBox, true);
        showControl(valueEdit, false);
    } else {
        showControl(valueBox, false);
        showControl(valueEdit, true);
    }
    showControl(secondArgChoices->control, (definition->flags & GOALDEF_SECOND_PARAM) != 0);
    showControl(operatorChoices->control, (definition->flags & GOALDEF_MUST_EQUAL) == 0);
    fillFirstArgChoices();
    fillSecondArgChoices();
    firstArgChoices->control->setSelection(0, false);
    secondArgChoices->control->setSelection(0, false);
    for (ChoiceList* list : {firstArgChoices, secondArgChoices})
        if (IGEdit* edit = list->control->getEdit())
            edit->setText("", true);
    updateParameterControls();
}

void CmpDlgGoalEdit::fillArgChoices(ChoiceList& list, const std::string& kind, const std::string& function,
                                    bool second, const std::string& partyOf)
{
    EditInGameState* state = editState();
    if (kind == "playerID") {
        // Players are numbered from 1 and bounded by both playerCount and the players vector. Each
        // row holds a player's name, which buildGoalFromControls later turns into an id through
        // getPlayerIDFromName.
        for (int32_t i = 1; state && i <= state->playerCount && size_t(i) < state->players.size(); ++i) {
            const std::string name = state->players[size_t(i)].getName();
            list.add(name, "");
        }
    } else if (isUnitKind(kind)) {
        if (database && gameSession) {
            // Adds one unit property record when its class passes the kind's filter; the row shows
            // the translated name and holds the record's name text as its value.
            auto addRecord = [&](RecordHandle record) {
                const void* data = database->getRecordData(record);
                if (!data || !unitClassFilterMatches(kind, readField(data, Fields::UnitProperties::UnitClass)))
                    return;
                list.add(loadTableString(readField(data, Fields::UnitProperties::NameTextId)),
                         readText(data, Fields::UnitProperties::Name));
            };
            // For the second argument of "unitTypeHum" and "unitTypeInv", only the properties
            // linked to the party of the player named by the first argument are listed. An
            // unmatched name leaves id at 255.
            if (second && (kind == "unitTypeHum" || kind == "unitTypeInv")) {
                uint8_t id = 255;
                getPlayerIDFromName(partyOf, id);
                const RecordHandle player = gameSession->getPlayer(id);
                const RecordHandle party = player ? gameSession->getPlayersParty(player) : 0;
                const uint32_t relation = database->getRelationId("Party2Property");
                for (RecordHandle r : database->children(party, relation))
                    addRecord(r);
            } else {
                // Otherwise the UnitProperties table is walked from its first record through
                // nextChild.
                const uint32_t table = database->getTableId("UnitProperties");
                for (RecordHandle r = database->firstRecord(table); r; r = database->nextChild(r, 0))
                    addRecord(r);
            }
        }
        if (list.control && list.control->getListBox())
            list.control->getListBox()->setDropDownOpen(true);
    } else if (kind == "value") {
        // A "value" kind lists 0 to 100, except for the second argument of
        // "count-inventions-of-TL", which lists 1 to 3.
        const bool levels = second && function == "count-inventions-of-TL";
        for (int32_t n = levels ? 1 : 0; n <= (levels ? 3 : 100); ++n)
            list.add(intToString(n, 10), "");
    }
}

// Returns false without a selected goal type; otherwise it refills the first argument rows from
// the definition's param1 kind.
bool CmpDlgGoalEdit::fillFirstArgChoices()
{
    const MissiongoalDefinition* definition = selectedDefinition();
    if (!definition || !firstArgChoices)
        return false;
    const MissiongoalDefinition chosen = *definition;
    clearChoices(*firstArgChoices);
    fillArgChoices(*firstArgChoices, chosen.param1, chosen.function, false, "");
    updateParameterControls();
    return true;
}

// When there are no players or the first argument has no value, the second list is made inactive
// and its old rows stay. Otherwise it is activated and refilled from param2, with the first
// argument's value passed as partyOf.
bool CmpDlgGoalEdit::fillSecondArgChoices()
{
    const MissiongoalDefinition* definition = selectedDefinition();
    if (!definition || !secondArgChoices || !secondArgChoices->control || !firstArgChoices ||
        !firstArgChoices->control)
        return false;
    const MissiongoalDefinition chosen = *definition;
    EditInGameState* state = editState();
    const std::string first = firstArgChoices->getSelectedValue();
    if (!state || state->playerCount == 0 || first.empty()) {
        secondArgChoices->control->setActive(false);
        return false;
    }
    secondArgChoices->control->setActive(true);
    clearChoices(*secondArgChoices);
    fillArgChoices(*secondArgChoices, chosen.param2, chosen.function, true, first);
    updateParameterControls();
    return true;
}

// Searches players 1..playerCount by name. On a match, id becomes the session's id for the
// player's handle, or 255 without a handle or session, and the call returns true. When no name
// matches, id is left as it was.
bool CmpDlgGoalEdit::getPlayerIDFromName(const std::string& name, uint8_t& id)
{
    EditInGameState* state = editState();
    if (!state)
        return false;
    for (int32_t i = 1; i <= state->playerCount && size_t(i) < state->players.size(); ++i) {
        const PlayerData& player = state->players[size_t(i)];
        if (player.getName() != name)
            continue;
        id = (player.playerHandle && gameSession) ? gameSession->getPlayerId(player.playerHandle) : 255;
        return true;
    }
    return false;
}

int32_t CmpDlgGoalEdit::buildGoalFromControls(GoalAtom& goal)
{
    if (!definitionChoices || !definitionChoices->control || !firstArgChoices || !firstArgChoices->control ||
        !secondArgChoices || !secondArgChoices->control || !operatorChoices || !operatorChoices->control ||
        !firstArgChoices->control->getListBox() || !secondArgChoices->control->getListBox())
        return 0;
    const MissiongoalDefinition* definition = selectedDefinition();
    if (!definition)
        return 0;
    // Copies the definition's fields into the goal's base part. The steps below overwrite param1,
    // param2, value and operatorName with the chosen values.
    static_cast<MissiongoalDefinition&>(goal) = *definition;

    // Reads a list's chosen value and stores a player name as that player's numeric id, with any
    // other text kept as it is. For example, the name of a player whose session id is 3 becomes
    // "3".
    auto argument = [&](ChoiceList& list, std::string& into) {
        std::string text;
        if (!chosenValue(list, text) || text.empty())
            return false;
        uint8_t id = 0;
        into = getPlayerIDFromName(text, id) ? intToString(id, 10) : text;
        return true;
    };
    // param1 is required only when the definition names a first parameter kind, and an empty
    // choice then rejects the goal.
    if (!goal.param1.empty() && !argument(*firstArgChoices, goal.param1))
        return 0;
    if ((goal.flags & GOALDEF_SECOND_PARAM) && !argument(*secondArgChoices, goal.param2))
        return 0;

    bool typed = false;
    const bool operatorOnly = (goal.flags & GOALDEF_OPERATOR_ONLY) != 0;
    // Operator-only goals take just an operator. Compared-value goals also take a value, from the
    // value combo when allowed values exist or else from the edit, which defaults to "100".
    if (operatorOnly || (goal.flags & GOALDEF_COMPARED_VALUE)) {
        if (!operatorOnly) {
            std::string value;
            if (!goal.values.empty()) {
                showControl(valueEdit, false);
                showControl(valueChoices ? valueChoices->control : nullptr, true);
                if (!valueChoices || !chosenValue(*valueChoices, value))
                    return 0;
                if (value.empty())
                    valueChoices->control->setSelection(0, true);
            } else {
                showControl(valueChoices ? valueChoices->control : nullptr, false);
                showControl(valueEdit, true);
                if (!valueEdit)
                    return 0;
                value = valueEdit->getText();
                if (value.empty()) {
                    value = "100";
                    valueEdit->setText("100", true);
                }
                typed = true;
            }
            goal.value = value;
        }
        // GOALDEF_MUST_EQUAL fixes the operator to equals. Otherwise the operator combo's chosen
        // word is used, and no choice rejects the goal.
        if (goal.flags & GOALDEF_MUST_EQUAL) {
            goal.operatorName = GOAL_OP_EQUALS;
        } else {
            std::string word;
            if (!chosenValue(*operatorChoices, word))
                return 0;
            goal.operatorName = word;
        }
    }
    // The tech level is clamped to 1..3: "0" or "" gives 1, "7" gives 3 and "2abc" gives 2.
    if (goal.function == "reached-techlvl") {
        const int64_t level = leadingNumber(goal.value);
        goal.value = intToString(int32_t(level <= 0 ? 1 : level > 3 ? 3 : level), 10);
    }
    // Typed text goes into a console expression: only a number may.
    if (typed && !isSignedInteger(goal.value))
        return 0;
    return 1;
}

// Without the editor state, the goal's raw expression is shown.
std::string CmpDlgGoalEdit::goalRowText(const GoalAtom& goal)
{
    EditInGameState* state = editState();
    return state ? goalRowCaption(state->goalParser, gameSession, goal) : goal.toExpression();
}

void CmpDlgGoalEdit::appendGoalRow(const std::string& text)
{
    // Each new row becomes the selected row.
    goalListItems.addItem(text, -1, 0, ListItemColour, nullptr, -1, nullptr, nullptr);
    if (goalList)
        goalList->setSelection(goalListItems.getItemCount() - 1);
}

// Rows are appended without clearing first. Afterwards selectedGoalIndex is the last row, for
// example 2 for three goals and -1 for none.
void CmpDlgGoalEdit::fillGoalList()
{
    if (MissionCondition* condition = editedCondition())
        for (const GoalAtom& goal : condition->singleGoals.atoms)
            appendGoalRow(goalRowText(goal));
    selectedGoalIndex = goalListItems.getItemCount() - 1;
}

// Builds the expression of every goal, putting replaced in place of the goal at index at when
// given and appending added at the end, joined with "and". Callers check its length against
// GOAL_TEXT_MAX before changing the record.
std::string CmpDlgGoalEdit::joinedExpression(const GoalAtom* replaced, int32_t at, const GoalAtom* added)
{
    std::vector<std::string> parts;
    if (MissionCondition* condition = editedCondition()) {
        const auto& atoms = condition->singleGoals.atoms;
        for (size_t i = 0; i < atoms.size(); ++i)
            parts.push_back((replaced && int32_t(i) == at ? *replaced : atoms[i]).toExpression());
    }
    if (added)
        parts.push_back(added->toExpression());
    return joinGoalRows(parts, "and");
}

// Rejects the new goal when the condition is full, the controls are incomplete or the joined text
// would exceed GOAL_TEXT_MAX. Only after all three checks pass are the record and the row list
// both extended, keeping them paired.
void CmpDlgGoalEdit::addNewGoal()
{
    TraceScope scope("CmpDlgGoalEdit::addNewGoal");
    MissionCondition* condition = editedCondition();
    if (!condition)
        return;
    if (condition->singleGoals.atoms.size() >= size_t(MAX_SINGLE_GOALS)) {
        logPrintf("size exceeded MAX_SINGLE_GOALS\n");
        return;
    }
    GoalAtom goal;
    if (!buildGoalFromControls(goal))
        return;
    if (joinedExpression(nullptr, -1, &goal).size() > GOAL_TEXT_MAX) {
        logPrintf("goal text exceeds the mission record's field\n");
        return;
    }
    MissionCondition::addGoal(condition->singleGoals, goal);
    selectedGoalIndex = int32_t(condition->singleGoals.atoms.size()) - 1;
    appendGoalRow(goalRowText(goal));
}

// Removes the goal at selectedGoalIndex and the list row at the current selection, and requires
// both to be in range. Afterwards selectedGoalIndex follows the list's new selection.
void CmpDlgGoalEdit::removeSelectedGoal()
{
    MissionCondition* condition = editedCondition();
    if (!condition || !goalList)
        return;
    GoalList& goals = condition->singleGoals;
    const int32_t row = goalList->getSelection();
    if (goals.atoms.empty() || row < 0 || row >= goalListItems.getItemCount())
        return;
    // Rows and goals are paired: an index outside the goals removes neither.
    if (selectedGoalIndex < 0 || size_t(selectedGoalIndex) >= goals.atoms.size())
        return;
    logPrintf("in list: %s\n", goalListItems.getItemText(row).c_str());
    for (const GoalAtom& goal : goals.atoms)
        logPrintf("goal: %s\n", goal.toExpression().c_str());
    MissionCondition::removeGoal(goals, selectedGoalIndex);
    goalListItems.removeItem(row);
    updateParameterControls();
    selectedGoalIndex = goalList->getSelection();
}

// Overwrites the goal at selectedGoalIndex with one built from the controls, but only when the
// resulting joined text fits GOAL_TEXT_MAX.
void CmpDlgGoalEdit::replaceSelectedGoal()
{
    GoalAtom goal;
    if (!buildGoalFromControls(goal) || selectedGoalIndex == -1)
        return;
    MissionCondition* condition = editedCondition();
    if (!condition || condition->singleGoals.atoms.empty() || selectedGoalIndex < 0 ||
        size_t(selectedGoalIndex) >= condition->singleGoals.atoms.size())
        return;
    if (joinedExpression(&goal, selectedGoalIndex, nullptr).size() > GOAL_TEXT_MAX) {
        logPrintf("goal text exceeds the mission record's field\n");
        return;
    }
    condition->singleGoals.atoms[size_t(selectedGoalIndex)] = goal;
}

// Writes the "and"-joined expression of the current goals into both the condition's text and the
// record.
void CmpDlgGoalEdit::storeGoalExpression()
{
    MissionCondition* condition = editedCondition();
    if (!condition)
        return;
    const std::string text = joinedExpression(nullptr, -1, nullptr);
    condition->singleGoals.text = text;
    missionRecord->setGoalText(text);
}

// Opens the editor on condition 0 of the current mission with no combination dialog; it also does
// nothing without a root view. The dialog is freed by its own Exit handling.
void openGoalEditDialog()
{
    EditInGameState* state = currentEditState();
    if (!state || state->playerCount < 1 || !state->getRootView())
        return;
    state->mission.conditionIndex = 0;
    new (TRACKED("openGoalEditDialog CmpDlgGoalEdit"))
        CmpDlgGoalEdit(CmpDlgGoalEdit::MENU_DIALOG_ID, state->getRootView(), editorScreenRect, nullptr, &state->mission);
}
