/*
 * Implements the dialog for combining goals under the mission record's current condition. That
 * condition stores two goal lists, and a switch button chooses between them. Each list has its own
 * row view, but only one is shown and currentRowView points at it. updateInterface rebuilds the
 * check buttons from the selected list's goals and then refills the row view from the buttons that
 * are checked. Toggling a check button adds or removes one row, and Apply writes the row view's
 * combined text into the record. A goal edit dialog can be opened on top; it and this dialog keep
 * pointers to each other, and the destructor breaks the link.
 */
#include "game/dialogs/GoalCombineDialog.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/framework/TrackedHeap.h"
#include "functional/fs/StringTable.h"
#include "game/dialogs/ChoiceList.h"
#include "game/dialogs/CmpDlgGoalEdit.h"
#include "game/dialogs/GoalRowView.h"
#include "game/editor/EditorEnvironment.h"
#include "game/goals/MissionRecord.h"
#include "game/state/EditInGameState.h"
#include "game/state/IGPlayEnvironment.h"
#include "game/ui/FontCache.h"
#include "game/ui/IGComboBox.h"
#include "game/ui/IGCoolButton.h"
#include "game/ui/IGImageResource.h"
#include "game/ui/IGStaticText.h"
#include "game/ui/ImageCache.h"

#include <list>

namespace {

// These numbers are string-table IDs passed to loadTableString.
constexpr unsigned AndText = 11500;
constexpr unsigned OrText = 41158;
constexpr unsigned FirstListText = 47001;
constexpr unsigned SecondListText = 47002;
constexpr const char* DialogFont = "albertus_M_10";

// Builds a captioned button that uses the two edit-button pictures, with no picture offset.
IGCoolButton* pictureButton(GoalCombineDialog* dialog, int32_t id, const Rect& rect, const char* font,
                            unsigned text)
{
    auto* button = new (TRACKED("GoalCombineDialog::GoalCombineDialog IGCoolButton")) IGCoolButton(id, dialog, rect, "");
    // The unpressed face is the "down" picture.
    button->standardPicture = loadImage("editbutton_down.tga");
    button->pressedPicture = loadImage("editbutton_norm.tga");
    button->standardPictureOffset = Point<int>{0, 0};
    button->pressedPictureOffset = Point<int>{0, 0};
    button->font = loadFont(font);
    button->caption = loadTableString(text);
    return button;
}

} // namespace

GoalCombineDialog::GoalCombineDialog(int32_t id, IGViewBase* parent, const Rect& rect, const std::string& title)
    : EditorDialogBase(id, parent, rect, title, true, false)
{
    // missionRecord stays null outside an editor state, and then every condition lookup gives
    // null.
    if (auto* state = dynamic_cast<EditInGameState*>(gameState))
        missionRecord = &state->mission;
    const int32_t w = rect.width;
    const int32_t h = rect.height;
    // The base dialog was created without title buttons, so its own close image is hidden;
    // closeButton now points at this cool button.
    closeButton = pictureButton(this, CLOSE_ID, Rect{w - 120, h - 50, 100, 30}, DialogFont, 40060);
    editGoalsButton = pictureButton(this, EDIT_GOALS_ID, Rect{w - 120, 50, 100, 30}, DialogFont, 47026);
    listSwitchButton = pictureButton(this, LIST_SWITCH_ID, Rect{w - 220, 250, 100, 30}, DialogFont, 47026);
    applyButton = pictureButton(this, APPLY_ID, Rect{w - 220, 315, 100, 30}, "small", 47062);
    // Both row views share one ID and one rectangle; updateInterface shows exactly one of them
    // when a condition exists.
    for (GoalRowView** view : {&firstRowView, &secondRowView}) {
        *view = new (TRACKED("GoalCombineDialog::GoalCombineDialog GoalRowView"))
            GoalRowView(ROW_VIEW_ID, this, Rect{50, 350, 400, 200});
        (*view)->setVisible(false);
    }
    choiceList = std::make_unique<ChoiceList>();
    // The combo box ID is offset by 100 from the dialog's ID.
    choiceList->control = new (TRACKED("GoalCombineDialog::GoalCombineDialog IGComboBox"))
        IGComboBox(id + 100, this, Rect{75, 80, 270, 150}, 16, 0);
    choiceList->fillControl();
    goalText = new (TRACKED("GoalCombineDialog::GoalCombineDialog IGStaticText"))
        IGStaticText(GOAL_TEXT_ID, this, Rect{15, 60, 450, 20}, "");
    if (GoalList* list = selectedList())
        goalText->caption = list->text;
    goalText->font = loadFont(DialogFont);
    conjunctionButton = new (TRACKED("GoalCombineDialog::GoalCombineDialog IGCoolButton"))
        IGCoolButton(CONJUNCTION_ID, this, Rect{15, 15, 100, 30}, "");
    conjunctionButton->caption = loadTableString(AndText);
    // The check buttons are built before the combo box is opened.
    updateInterface();
    choiceList->control->setOpen(true, false);
}

GoalCombineDialog::~GoalCombineDialog()
{
    if (goalEditor) {
        // The goal editor's back link is cleared so it no longer refers to this dialog after
        // deletion.
        goalEditor->combineDialog = nullptr;
        // The goal edit dialog above keeps the bars locked until it closes.
        if (goalEditor->modal)
            modal = false;
        goalEditor = nullptr;
    }
    deleteCheckButtons();
    choiceList.reset();
    refreshEditorEnvironment(true);
}

void GoalCombineDialog::deleteCheckButtons()
{
    // The check buttons are children of this dialog, but they are deleted here explicitly and the
    // list is cleared so no stale pointer is left.
    for (IGCoolButton* button : goalCheckButtons)
        delete button;
    goalCheckButtons.clear();
}

bool GoalCombineDialog::onWheel(const Point<int>&, int32_t)
{
    // Every wheel event is swallowed, so none reaches the parent views.
    return true;
}

MissionCondition* GoalCombineDialog::currentCondition() const
{
    // An index of -1, or one at or past the end of conditions, gives null.
    if (!missionRecord || missionRecord->conditionIndex < 0
        || size_t(missionRecord->conditionIndex) >= missionRecord->conditions.size())
        return nullptr;
    return &missionRecord->conditions[size_t(missionRecord->conditionIndex)];
}

GoalList* GoalCombineDialog::selectedList() const
{
    MissionCondition* condition = currentCondition();
    if (!condition)
        return nullptr;
    return condition->singleGoalMode ? &condition->singleGoals : &condition->combinedGoals;
}

std::string GoalCombineDialog::conjunctionWord() const
{
    // The conjunction is read back from the button caption by comparing it with the two table
    // strings; any other caption gives an empty word.
    const std::string caption = conjunctionButton ? conjunctionButton->caption : std::string();
    if (caption == loadTableString(AndText))
        return "and";
    if (caption == loadTableString(OrText))
        return "or";
    return {};
}

std::vector<std::string> GoalCombineDialog::goalCaptions(const GoalList& list)
{
    auto* state = dynamic_cast<EditInGameState*>(gameState);
    std::vector<std::string> captions;
    // Without an editor state, each goal's raw expression is used as its caption.
    for (const GoalAtom& goal : list.atoms)
        captions.push_back(state ? goalRowCaption(state->goalParser, state->getSession(), goal) : goal.toExpression());
    return captions;
}

void GoalCombineDialog::rebuildGoalChecklist()
{
    GoalList* list = selectedList();
    deleteCheckButtons();
    std::string expression;
    // The expression is only written to the log. For two goals A and B under "and" it reads "and (
    // A, B )", and with no conjunction word it starts with " ( ".
    if (list && list->atoms.size() == 1)
        expression = list->atoms[0].toExpression();
    else if (list && list->atoms.size() >= 2) {
        expression = conjunctionWord() + " ( ";
        for (size_t i = 0; i < list->atoms.size(); ++i)
            expression += (i > 0 ? ", " : "") + list->atoms[i].toExpression();
        expression += " )";
    }
    logPrintf("toParse: %s\n", expression.c_str());
    // Each goal gets its own caption, so buttons, rows and goals stay paired
    // by position even where a caption renders empty.
    const std::vector<std::string> captions = list ? goalCaptions(*list) : std::vector<std::string>();
    choiceList->keyStore.clear();
    choiceList->valueStore.clear();
    logPrintf("glistsize: %d\n", int(captions.size()));
    for (size_t r = 0; r < captions.size(); ++r) {
        choiceList->add(captions[r], "");
        auto* button = new (TRACKED("GoalCombineDialog::rebuildGoalChecklist IGCoolButton"))
            IGCoolButton(id + int32_t(r), this, Rect{25, 95 + 15 * int32_t(r), 25, 25}, true, "");
        button->standardPicture = loadImage("icncheckgreen1.tga");
        button->onOverlayPicture = loadImage("icncheckgreen.tga");
        button->standardPictureOffset = Point<int>{0, 0};
        button->onOverlayPictureOffset = Point<int>{0, 0};
        // The initial check state comes from the rows that currentRowView holds before
        // updateInterface clears them.
        button->checked = button->toggle && currentRowView && currentRowView->containsGoal(list->atoms[r].toExpression());
        goalCheckButtons.push_back(button);
    }
}

void GoalCombineDialog::updateInterface()
{
    TraceScope scope("GoalCombineDialog::updateInterface");
    MissionCondition* condition = currentCondition();
    if (!condition)
        return;
    const bool first = condition->singleGoalMode != 0;
    listSwitchButton->caption = loadTableString(first ? FirstListText : SecondListText);
    firstRowView->setVisible(first);
    secondRowView->setVisible(!first);
    // currentRowView must be set before rebuildGoalChecklist, because that method reads it to
    // check the boxes.
    currentRowView = first ? firstRowView : secondRowView;
    rebuildGoalChecklist();
    // The rows are cleared only after the buttons have read them; they are then rebuilt from the
    // buttons that end up checked.
    currentRowView->clearRows();
    GoalList& list = first ? condition->singleGoals : condition->combinedGoals;
    auto* state = dynamic_cast<EditInGameState*>(gameState);
    for (size_t i = 0; i < goalCheckButtons.size(); ++i) {
        IGCoolButton* button = goalCheckButtons[i];
        const std::string& caption = choiceList->valueStore.getItemText(int32_t(i));
        std::vector<std::list<GoalCaption>> stored;
        // The list's text is parsed again for every button. A button becomes checked if any parsed
        // part has the same text as its caption, and no button is unchecked here.
        if (state)
            state->goalParser.extractGoalsNice(list.text, stored, false, state->getSession());
        logPrintf("glistsize: %d\n", int(stored.size()));
        for (const auto& line : stored)
            for (const GoalCaption& part : line)
                if (part.text == caption)
                    button->checked = button->toggle;
        // A checked button whose position has no matching goal atom adds no row.
        if (button->checked && i < list.atoms.size())
            currentRowView->addRow(caption, list.atoms[i].toExpression());
    }
    goalText->caption = list.text;
}

void GoalCombineDialog::onNotify(IGViewBase* sender, int32_t code)
{
    // Only notification code 2 is handled.
    if (!sender || code != 2)
        return;
    const int32_t senderId = sender->id;
    switch (senderId) {
    case CLOSE_ID:
        // The method returns straight after delete this so that toggleGoal is never called on a
        // freed object.
        delete this;
        return;
    case EDIT_GOALS_ID:
        openGoalEditor();
        return;
    case LIST_SWITCH_ID:
        if (MissionCondition* condition = currentCondition())
            condition->singleGoalMode = condition->singleGoalMode == 0 ? 1 : 0;
        // Switching lists rebuilds everything for the other list and shows its row view.
        updateInterface();
        break;
    case APPLY_ID: {
        // updateInterface runs first so the row view matches the current check state before its
        // text is built.
        updateInterface();
        const std::string text = currentRowView->buildCombinedText();
        // A text too long for its field is refused and logged by the record; the old one stays shown.
        if (missionRecord && missionRecord->setGoalText(text))
            goalText->caption = text;
        break;
    }
    case NEW_CONDITION_BLOCK_ID:
        if (missionRecord)
            missionRecord->conditionBlocks.push_back(GoalTextBlock{});
        updateInterface();
        break;
    case CONJUNCTION_ID:
        // Any caption other than the "and" text becomes "and"; only the "and" text becomes "or".
        conjunctionButton->caption = loadTableString(conjunctionButton->caption == loadTableString(AndText) ? OrText : AndText);
        break;
    default:
        break;
    }
    // Notifications that match no case fall through to here; check buttons are identified by their
    // IDs.
    toggleGoal(senderId);
}

void GoalCombineDialog::openGoalEditor()
{
    // One at a time: a second would leave the first linked to a dialog that forgets it.
    auto* state = dynamic_cast<InGameState*>(gameState);
    if (goalEditor || !state || !state->getRootView())
        return;
    // This dialog stays inactive while the goal editor is open; if creating the editor throws, it
    // is made active again and the exception is passed on.
    setActive(false);
    try {
        goalEditor = new (TRACKED("GoalCombineDialog::onNotify CmpDlgGoalEdit"))
            CmpDlgGoalEdit(GOAL_EDIT_DIALOG_ID, state->getRootView(), editorScreenRect, this, missionRecord);
    } catch (...) {
        setActive(true);
        throw;
    }
}

void GoalCombineDialog::toggleGoal(int32_t senderId)
{
    GoalList* list = selectedList();
    for (size_t i = 0; i < goalCheckButtons.size(); ++i) {
        IGCoolButton* button = goalCheckButtons[i];
        // Only the first button with the sender's ID is acted on.
        if (!button || button->id != senderId)
            continue;
        const std::string& caption = choiceList->valueStore.getItemText(int32_t(i));
        // A newly checked button adds the row for its goal; an unchecked one removes the row by
        // caption.
        if (button->checked) {
            if (list && i < list->atoms.size())
                currentRowView->addRow(caption, list->atoms[i].toExpression());
        } else
            currentRowView->removeRow(caption);
        return;
    }
}
