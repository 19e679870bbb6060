// The editor map view's keys and buttons, and the unit dialog that follows the selection.
#include "game/state/EIGMapView.h"

#include "functional/framework/Game.h"
#include "functional/framework/Trace.h"
#include "functional/fs/StringTable.h"
#include "game/dialogs/EIGUnitDialog.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/tools/move/ObjectDragDropTool.h"
#include "game/ui/MouseAnimation.h"
#include "game/map/MapStore.h"
#include "game/mapview/EditorCalls.h"
#include "game/mapview/IGMapViewState.h"
#include "game/mapview/InGamePainter.h"
#include "game/session/GameSession.h"
#include "game/state/EditInGameState.h"
#include "game/ui/IGViewEnvironment.h"

#include <set>

namespace {

// A key and the editor tool it selects. onPress scans toolKeys in order and acts on the first
// entry whose key matches.
struct ToolKey {
    int32_t key;
    EditorToolId tool;
};
constexpr ToolKey toolKeys[] = {{'Q', EditorTool::Ground},    {'W', EditorTool::Move},      {'E', EditorTool::Eraser},
                                {'R', EditorTool::Roads},     {'A', EditorTool::Heights},   {'S', EditorTool::Resources},
                                {'D', EditorTool::Buildings}, {'F', EditorTool::Units},     {'G', EditorTool::Robbers}};
constexpr int32_t UnitDialogId = 312;
constexpr unsigned UnitDialogCaption = 41166;

// Uses the session of the view's painter when the painter has one, and otherwise the current game
// session. Returns null only when both are missing.
GameSession* sessionOf(EIGMapView& view)
{
    InGamePainter* painter = view.getPainter();
    return painter && painter->gameSession ? painter->gameSession : currentGameSession();
}

} // namespace

// The editor state's mouse position goes through the painter's six-float screenToMap matrix:
// elements 0, 2 and 4 give a, and 1, 3 and 5 give b. a and b are then turned into cell
// coordinates. For a=256 and b=128 this gives x=(256-256)/128+128=128 and
// y=(256+256)/128-128=-124. With no game or no current state the mouse counts as (0,0).
Point<int> EIGMapView::cellUnderMouse()
{
    const GamePoint mouse = theGame && theGame->getCurrentState() ? theGame->getCurrentState()->getMousePosition()
                                                                  : GamePoint{};
    const float* m = getPainter()->screenToMap;
    const float a = m[0] * float(mouse.x) + m[2] * float(mouse.y) + m[4];
    const float b = m[1] * float(mouse.x) + m[3] * float(mouse.y) + m[5];
    return {int32_t((2 * b - a) / 128 + 128), int32_t((a + 2 * b) / 128 - 128)};
}

bool EIGMapView::onPress(const Point<int>& p, int32_t key)
{
    TraceScope scope("EIGMapView::onPress");
    // Shift with the left button drags the lowest selected id to the cell under the mouse, using a
    // single drag-and-drop record; std::set keeps ids ascending, so begin() is the lowest. The
    // click returns true even when the selection is empty, so it never reaches the current state.
    if (key == platform::keys::MouseLeft && theGame && theGame->isKeyDown(platform::keys::EitherShift)) {
        GameSession* session = sessionOf(*this);
        if (session && !session->selection.empty()) {
            const Point<int> cell = cellUnderMouse();
            UndoAction record;
            record.x = cell.x;
            record.y = cell.y;
            record.objectId = *session->selection.begin();
            ObjectDragDropTool(true).apply(record);
        }
        return true;
    }
    // Tool keys are tested before the digits and before the current state sees the key.
    for (const ToolKey& t : toolKeys)
        if (t.key == key) {
            selectEditorTool(t.tool);
            return true;
        }
    // '1' scrolls to player record 1 and '8' to record 8, and scrollToStartPos ignores records
    // past playerCount. The digit is consumed even when no editor state exists.
    if (key >= '1' && key <= '8') {
        if (EditInGameState* state = currentEditState())
            state->scrollToStartPos(key - '1' + 1);
        return true;
    }
    return IGMapView::onPress(p, key);
}

void EIGMapView::doEditorStuff()
{
    TraceScope scope("EIGMapView::doEditorStuff");
    notifyObjectSelected();
}

void EIGMapView::createUnitDialog(bool)
{
    TraceScope scope("EIGMapView::createUnitDialog");
    EditInGameState* state = currentEditState();
    GameSession* session = sessionOf(*this);
    // While the editor is fullscreen the dialog is left exactly as it is.
    if (!state || !session || state->editorFullscreen)
        return;
    if (session->selection.empty()) {
        state->closeUnitDialog();
        startMouseAnimation(0);
        return;
    }
    // Copied: completing a pick changes the selection.
    const std::set<ObjectId> selected = session->selection;
    // Ids are visited in ascending order, and the first qualifying object decides. An object
    // qualifies when its owner, the id's top four bits, lies in 4..11, or when its kind, bits
    // 16..19 of typeId, is 7, 8 or 9. If no object qualifies, the dialog stays untouched.
    for (ObjectId id : selected) {
        const ObjectEntry* object = session->mapStore.getObject(id);
        if (!object)
            continue;
        const uint32_t owner = id >> 28;
        const uint32_t kind = (object->typeId >> 16) & 0xF;
        if ((owner < 4 || owner > 11) && kind != 7 && kind != 8 && kind != 9)
            continue;
        EIGUnitDialog* dialog = state->unitDialog;
        // While the dialog is waiting for a pick, the picked object answers it. It passes its
        // record when that record lies in the Units table, and 0 otherwise. The selection then
        // returns to the dialog's own object and picking ends.
        if (dialog && dialog->pickMode != EIGUnitDialog::PickNone) {
            const RecordHandle record = object->recordHandle;
            const bool isUnit = record && session->database &&
                                session->database->getRecordTable(record) == session->tables.Units;
            if (dialog->pickMode == EIGUnitDialog::PickDwelling)
                dialog->setDwelling(isUnit ? record : 0);
            else
                dialog->setEmployer(isUnit ? record : 0);
            session->clearSelection();
            session->addSelection(dialog->objectId);
            dialog->pickMode = EIGUnitDialog::PickNone;
            return;
        }
        // Outside a pick, any open dialog is replaced by a new one for this object, and the state
        // keeps the new dialog's pointer.
        state->closeUnitDialog();
        IGViewBase* parent = currentEnvironment;
        state->unitDialog = new (TRACKED("EIGMapView::createUnitDialog EIGUnitDialog"))
            EIGUnitDialog(UnitDialogId, parent, Rect{0, 0, 300, 280}, loadTableString(UnitDialogCaption), id);
        return;
    }
}
