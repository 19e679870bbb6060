/*
 * Builds and runs a modal text prompt. The constructor makes a focused edit field preset with the
 * given text and filter, plus OK and Cancel buttons. onNotify stores the answer in result and sets
 * done. promptForText creates the box under the current environment and applies the caller's
 * length limit. It then runs the modal loop until done, copies the answer and deletes the box.
 */
#include "game/dialogs/IGEditMessageBox.h"

#include "functional/framework/Game.h"
#include "functional/framework/Log.h"
#include "functional/framework/TrackedHeap.h"
#include "game/main/Configuration.h"
#include "game/state/IGMessageBoxView.h"
#include "game/state/StandardImages.h"
#include "game/ui/IGCoolButton.h"
#include "game/ui/IGEdit.h"
#include "game/ui/IGImageResource.h"
#include "game/ui/IGViewEnvironment.h"
#include "game/ui/SkinColours.h"

#include <utility>

namespace {

constexpr int32_t BOX_WIDTH = 350;
constexpr int32_t BOX_HEIGHT = 250;
constexpr int32_t INITIAL_MAX_LENGTH = 1024;

IGCoolButton* addButton(IGEditMessageBox* box, int32_t id, const Rect& rect, IGImageResource* standard,
                        IGImageResource* pressed)
{
    auto* button = new (TRACKED("IGEditMessageBox::IGEditMessageBox IGCoolbutton")) IGCoolButton(id, box, rect, "");
    button->standardPicture = standard;
    button->pressedPicture = pressed;
    // Cancel gets the OK glow overlay as well.
    button->overlayPicture = standardOkGlowImage;
    return button;
}

} // namespace

IGEditMessageBox::IGEditMessageBox(int32_t id, IGViewBase* parent, const Rect& rect, bool multiLine, std::string text,
                                   int32_t filter)
    : EditorDialogBase(id, parent, rect, "", true, false)
{
    this->rect = rect;
    // The standard images are loaded before addButton reads them.
    loadStandardImages();
    edit = new (TRACKED("IGEditMessageBox::IGEditMessageBox IGEdit")) IGEdit(EDIT_ID, this, Rect{50, 75, 240, 60}, "");
    edit->setMultiLine(multiLine);
    edit->setShowFrame(true, MessageFieldFrame);
    edit->setTextColor(0xFFFF);
    // This limit holds while the preset text goes in; promptForText sets the caller's limit only
    // afterwards.
    edit->setMaxLength(INITIAL_MAX_LENGTH, 0);
    if (edit->environment)
        edit->environment->setFocus(edit);
    edit->setFilter(filter);
    edit->setTextString(text, true);
    okButton = addButton(this, OK_ID, Rect{40, 150, 43, 39}, standardOkImage, standardOkPressedImage);
    cancelButton = addButton(this, CANCEL_ID, Rect{250, 150, 43, 39}, standardCancelImage, standardCancelPressedImage);
}

IGEditMessageBox::~IGEditMessageBox() = default;

void IGEditMessageBox::onNotify(IGViewBase* sender, int32_t code)
{
    if (!sender)
        return;
    // The field or OK with code 2 or 0x1000 takes the field's text; Cancel reacts only to code 2
    // and answers empty.
    if ((sender->id == EDIT_ID || sender->id == OK_ID) && (code == 2 || code == 0x1000)) {
        result = edit->getText();
        done = true;
    } else if (sender->id == CANCEL_ID && code == 2) {
        result.clear();
        done = true;
    }
}

Rect editMessageBoxRect()
{
    // On an 800 by 600 display the box's corner is at 225, 175.
    return Rect{int32_t(theConfiguration.width >> 1) - BOX_WIDTH / 2, int32_t(theConfiguration.height >> 1) - BOX_HEIGHT / 2,
                BOX_WIDTH, BOX_HEIGHT};
}

std::string promptForText(bool multiLine, int32_t maxLength, std::string initialText, int32_t filter)
{
    if (!modalLoopHasUser() || !theGame || !currentEnvironment) {
        logPrintf("<promptForText> no user to ask: the answer is empty\n");
        return {};
    }
    auto* box = new (TRACKED("promptForText IGEditMessageBox"))
        IGEditMessageBox(MODAL_DIALOG_ID, currentEnvironment, editMessageBoxRect(), multiLine, std::move(initialText),
                         filter);
    box->edit->setMaxLength(maxLength, 0);
    // When runModalLoop reports false the answer is empty.
    if (!runModalLoop(box, [box] { return box->done; }))
        return {};
    // The answer is copied out before the box that holds it is deleted.
    std::string result = box->result;
    delete box;
    return result;
}
