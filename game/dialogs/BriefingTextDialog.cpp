/*
 * Builds the mission briefing editor: a layout chosen by screen width is loaded with its control
 * names mapped to ids, captions come from the string table, the two edit fields get their limits,
 * three unused controls are hidden, and the record's texts fill the fields. The texts return to
 * the record only in saveTexts, called by the exit button just before the dialog deletes itself.
 * The name button runs a blocking prompt; prompting and deletedFlag keep the dialog from acting
 * on, or touching, itself while that prompt runs. openBriefingTextDialog creates the dialog, which
 * then ends its own life.
 */
#include "game/dialogs/BriefingTextDialog.h"

#include "functional/dialog/DialogSymbolTable.h"
#include "functional/framework/Log.h"
#include "functional/framework/TrackedHeap.h"
#include "functional/fs/StringTable.h"
#include "game/dialogs/DialogLoader.h"
#include "game/dialogs/IGEditMessageBox.h"
#include "game/editor/EditorEnvironment.h"
#include "game/goals/MissionRecord.h"
#include "game/state/EditInGameState.h"
#include "game/ui/IGImage.h"
#include "game/ui/IGEdit.h"
#include "game/ui/IGViewEnvironment.h"
#include "game/ui/SkinColours.h"

#include <utility>

namespace {

constexpr const char* LargeDescription = "igbriefingtext1024.dlg";
constexpr const char* SmallDescription = "igbriefingtext800.dlg";
constexpr unsigned TitleText = 41655;
// The two text ids of the mission block, each an unsigned 16-bit value.
constexpr size_t FirstTextIdOffset = 1122;
constexpr size_t SecondTextIdOffset = 1124;

struct Symbol {
    const char* name;
    int32_t id;
};
// Layout names for the control ids, registered just for this layout's load and cleared once it
// returns.
constexpr Symbol Symbols[] = {
    {"text", BriefingTextDialog::LABEL_ID},
    {"addtext", BriefingTextDialog::LONG_TEXT_ID},
    {"exit", BriefingTextDialog::EXIT_ID},
    {"shorttext", BriefingTextDialog::SHORT_TEXT_ID},
    {"text2", BriefingTextDialog::LABEL2_ID},
    {"shortfromid", BriefingTextDialog::SHORT_FROM_ID},
    {"longfromid", BriefingTextDialog::LONG_FROM_ID},
    {"savetxt", BriefingTextDialog::SAVE_TEXT_ID},
    {"missionname", BriefingTextDialog::NAME_BUTTON_ID},
    {"mnameout", BriefingTextDialog::NAME_OUT_ID},
};

struct Caption {
    int32_t id;
    unsigned text;
};
// Control id and string-table id of each fixed caption; a control absent from the chosen layout,
// or of another kind, is skipped.
constexpr Caption Captions[] = {
    {BriefingTextDialog::LABEL_ID, 47058},  {BriefingTextDialog::LABEL2_ID, 47036},
    {BriefingTextDialog::SAVE_TEXT_ID, 41189}, {BriefingTextDialog::EXIT_ID, 40060},
    {BriefingTextDialog::NAME_BUTTON_ID, 41651},
};

std::string plainCopy(const std::string& text)
{
    return text;
}

// Zeroes both bytes of each text id, blockA offsets 1122 and 1123, then 1124 and 1125.
void clearTextIds(MissionRecord& record)
{
    for (size_t offset : {SecondTextIdOffset, FirstTextIdOffset}) {
        record.blockA[offset] = 0;
        record.blockA[offset + 1] = 0;
    }
}

// Shared setup of the long and short edit fields; only the length limit differs, 2,048 against
// 128.
void applyEditSettings(IGEdit* edit, int32_t maxLength)
{
    edit->setTextColor(0xFFFF);
    edit->setMultiLine(true);
    edit->setNotifyEmpty(false);
    edit->setMaxLength(maxLength, 0);
    edit->setShowFrame(true, OptionsFrameColour);
    edit->setCursorShadow(false);
}

} // namespace

// Defaults to a plain copy; saveTexts makes every copy for the record through this pointer.
std::string (*BriefingTextDialog::copyText)(const std::string& text) = plainCopy;

const char* BriefingTextDialog::descriptionFor(int32_t width)
{
    return width >= 1024 ? LargeDescription : SmallDescription;
}

BriefingTextDialog::BriefingTextDialog(int32_t id, IGViewBase* parent, Rect rect)
    : EditorDialogBase(id, parent, rect, loadTableString(TitleText), true, false)
{
    // Only an in-game editor state provides a mission record; otherwise missionRecord stays null,
    // the fields start empty and saveTexts changes nothing.
    if (auto* state = dynamic_cast<EditInGameState*>(gameState))
        missionRecord = &state->mission;
    for (const Symbol& symbol : Symbols)
        registerDialogSymbol(symbol.name, symbol.id);
    descriptionFile = descriptionFor(rect.width);
    dialogRoot = loadDialog(descriptionFile, this, &editorScreenRect);
    clearDialogSymbols();

    for (const Caption& caption : Captions)
        if (auto* view = dynamic_cast<IGCaptionView*>(dialogControl(dialogRoot, caption.id, descriptionFile)))
            view->caption = loadTableString(caption.text);
    auto* longEdit = dynamic_cast<IGEdit*>(dialogControl(dialogRoot, LONG_TEXT_ID, descriptionFile));
    auto* shortEdit = dynamic_cast<IGEdit*>(dialogControl(dialogRoot, SHORT_TEXT_ID, descriptionFile));
    if (longEdit)
        applyEditSettings(longEdit, LONG_TEXT_MAX);
    if (shortEdit)
        applyEditSettings(shortEdit, SHORT_TEXT_MAX);
    // These controls are in the layout but unused: each one found is both deactivated and hidden.
    for (int32_t unused : {SHORT_FROM_ID, LONG_FROM_ID, SAVE_TEXT_ID})
        if (IGViewBase* view = dialogControl(dialogRoot, unused, descriptionFile)) {
            view->setActive(false);
            view->setVisible(false);
        }
    if (missionRecord) {
        if (longEdit && missionRecord->longText)
            longEdit->setTextString(*missionRecord->longText, true);
        if (shortEdit && missionRecord->shortText)
            shortEdit->setTextString(*missionRecord->shortText, true);
        // The text ids are cleared as soon as the dialog opens with a record, whether or not exit
        // is ever pressed.
        clearTextIds(*missionRecord);
        if (missionRecord->missionName)
            if (auto* name = dynamic_cast<IGCaptionView*>(dialogControl(dialogRoot, NAME_OUT_ID, descriptionFile)))
                name->caption = *missionRecord->missionName;
    }
    // Undone in the destructor, so deleting the dialog in any way leaves the editor out of full
    // screen.
    setEditorFullscreen(true);
}

BriefingTextDialog::~BriefingTextDialog()
{
    // Set only while askMissionName waits in its prompt: tells that call the dialog is gone, so it
    // returns without touching members.
    if (deletedFlag)
        *deletedFlag = true;
    setEditorFullscreen(false);
}

// Reports every wheel event as handled, whatever its position or delta.
bool BriefingTextDialog::onWheel(const Point<int>&, int32_t)
{
    return true;
}

void BriefingTextDialog::onNotify(IGViewBase* sender, int32_t code)
{
    // Only notification code 2 acts, and prompting blocks both buttons until askMissionName
    // returns.
    if (!sender || code != 2 || prompting)
        return;
    if (sender->id == EXIT_ID) {
        // Save first, while the controls still exist; return at once, since no member may be used
        // after delete this.
        saveTexts();
        delete this;
        return;
    }
    if (sender->id == NAME_BUTTON_ID)
        askMissionName();
}

void BriefingTextDialog::askMissionName()
{
    // The prompt runs the main loop: "exit" must not delete the dialog under this call.
    bool deleted = false;
    deletedFlag = &deleted;
    prompting = true;
    setActive(false);
    // Blocks until the prompt ends; the dialog may be destroyed meanwhile, which sets deleted
    // through deletedFlag.
    const std::string name = promptForText(false, NAME_LENGTH_MAX, "", 1);
    // this is gone, so return before resetting any member.
    if (deleted)
        return;
    deletedFlag = nullptr;
    prompting = false;
    setActive(true);
    // The prompt's own end gave the editor's bars their input back.
    setModal(true);
    // The prompt's result replaces the shown name as it is, an empty result included; the record
    // gets it only when saveTexts runs.
    if (auto* out = dynamic_cast<IGCaptionView*>(dialogControl(dialogRoot, NAME_OUT_ID, descriptionFile)))
        out->caption = name;
}

void BriefingTextDialog::saveTexts()
{
    // Without a record nothing is copied and the text ids stay as they are.
    if (!missionRecord)
        return;
    MissionRecord& record = *missionRecord;
    auto* longEdit = dynamic_cast<IGEdit*>(dialogControl(dialogRoot, LONG_TEXT_ID, descriptionFile));
    auto* shortEdit = dynamic_cast<IGEdit*>(dialogControl(dialogRoot, SHORT_TEXT_ID, descriptionFile));
    auto* name = dynamic_cast<IGCaptionView*>(dialogControl(dialogRoot, NAME_OUT_ID, descriptionFile));
    // All copies first: a failed one leaves the record as it was.
    std::optional<std::string> longText = record.longText;
    std::optional<std::string> shortText = record.shortText;
    std::optional<std::string> missionName = record.missionName;
    if (longEdit)
        longText = copyText(longEdit->getText());
    if (shortEdit)
        shortText = copyText(shortEdit->getText());
    if (name)
        missionName = copyText(name->caption);
    // The record is written only once all three copies exist.
    record.longText = std::move(longText);
    record.shortText = std::move(shortText);
    record.missionName = std::move(missionName);
    clearTextIds(record);
}

void openBriefingTextDialog()
{
    // Needs both an edit state and the environment to attach to; otherwise the menu entry does
    // nothing.
    if (!currentEditState() || !currentEnvironment)
        return;
    // The pointer is not kept: the dialog deletes itself on exit.
    new (TRACKED("EditorMenuBar::onNotify BriefingTextDialog"))
        BriefingTextDialog(BRIEFING_DIALOG_ID, currentEnvironment, editorScreenRect);
}
