/*
 * Builds the map type dialog from its description file and adds two multi-line explanation texts
 * beside the buttons. The constructor centres the dialog, loads the buttons and marks it unusable
 * if any is missing; openMapTypeChooseDialog deletes an unusable one at once. onNotify reacts only
 * to code 2 from the three buttons: mission and infinite switch the editor's document mode, cancel
 * changes nothing, and each then deletes the dialog.
 */
#include "game/dialogs/MapTypeChooseDialog.h"

#include "functional/dialog/DialogSymbolTable.h"
#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/framework/TrackedHeap.h"
#include "functional/fs/StringTable.h"
#include "game/dialogs/DialogLoader.h"
#include "game/editor/EditorDocument.h"
#include "game/editor/EditorEnvironment.h"
#include "game/main/Configuration.h"
#include "game/ui/FontCache.h"
#include "game/ui/IGEdit.h"
#include "game/ui/IGImage.h"

namespace {

constexpr const char* DescriptionFile = "placer.dlg";
constexpr int32_t Width = 550;
constexpr int32_t Height = 275;
constexpr int32_t MissionButton = 100;
constexpr int32_t InfiniteButton = 101;
constexpr int32_t CancelButton = 102;

void addExplanation(IGViewBase* parent, int32_t id, const Rect& rect, unsigned text, BitMapFont* font)
{
    auto* edit = new (TRACKED("MapTypeChooseDialog::MapTypeChooseDialog IGEdit"))
        IGEdit(id, parent, rect, std::string(loadTableString(text)));
    edit->setFont(font, true);
    edit->setMultiLine(true);
    edit->setActAsTextBox(true, true);
    edit->setWrapMode(3);
    // The font's relayout ran before word wrapping was on.
    edit->relayout();
}

} // namespace

MapTypeChooseDialog::MapTypeChooseDialog(Rect rect)
    : EditorDialogBase(MAP_TYPE_DIALOG_ID, editorEnvironment ? editorEnvironment->rootView() : nullptr, rect,
                       std::string(loadTableString(41636)), true, false)
{
    TraceScope scope("MapTypeChooseDialog::MapTypeChooseDialog");
    // Centred again from the rectangle's own size, whatever position the caller passed.
    this->rect.x = int32_t((theConfiguration.width - uint32_t(this->rect.width)) >> 1);
    this->rect.y = int32_t((theConfiguration.height - uint32_t(this->rect.height)) >> 1);
    onPosition();
    fixedPosition = true;
    registerDialogSymbol("mission", MissionButton);
    registerDialogSymbol("infinite", InfiniteButton);
    registerDialogSymbol("cancel", CancelButton);
    const Rect local{0, 0, Width, Height};
    dialogRoot = loadDialog(DescriptionFile, this, &local);
    clearDialogSymbols();
    BitMapFont* font = loadFont("albertus_M_10");
    usable = true;
    // The loop goes on past a missing button so the others still get the font; usable ends false
    // if any button is absent.
    for (int32_t id : {MissionButton, InfiniteButton, CancelButton}) {
        IGViewBase* button = dialogRoot->childFromID(id);
        if (!button) {
            usable = false;
            continue;
        }
        button->font = font;
    }
    // Both texts are added even to an unusable dialog; their IDs differ from the three buttons'.
    addExplanation(this, 9879123, Rect{35, 75, 175, 175}, 41632, font);
    addExplanation(this, 9879124, Rect{275, 75, 200, 175}, 41631, font);
}

MapTypeChooseDialog::~MapTypeChooseDialog()
{
    // No exception leaves the destructor; one is only recorded in the trace.
    try {
        refreshEditorEnvironment(true);
    } catch (...) {
        addTraceEntry("MapTypeChooseDialog::~MapTypeChooseDialog");
    }
}

void MapTypeChooseDialog::onNotify(IGViewBase* sender, int32_t code)
{
    TraceScope scope("MapTypeChooseDialog::onNotify");
    if (!sender || code != 2)
        return;
    switch (sender->id) {
    case MissionButton:
        switchEditorMode(MissionDocument);
        break;
    case InfiniteButton:
        switchEditorMode(MapDocument);
        break;
    case CancelButton:
        break;
    // Other senders return before the delete, so the dialog stays open.
    default:
        return;
    }
    // Nothing touches the dialog after this line.
    delete this;
}

void openMapTypeChooseDialog()
{
    // An editor root view is needed to parent the dialog.
    if (!editorEnvironment || !editorEnvironment->rootView())
        return;
    const int32_t x = int32_t(theConfiguration.width >> 1) - Width / 2;
    const int32_t y = int32_t(theConfiguration.height >> 1) - Height / 2;
    auto* dialog = new (TRACKED("openMapTypeChooseDialog MapTypeChooseDialog"))
        MapTypeChooseDialog(Rect{x, y, Width, Height});
    // A usable dialog is kept in no variable here and closes only through its buttons.
    if (!dialog->usable) {
        logPrintf("%s lacks one of the controls \"mission\", \"infinite\" and \"cancel\": the map type dialog stays closed\n",
                  DescriptionFile);
        delete dialog;
    }
}
