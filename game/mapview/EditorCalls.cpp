#include "game/mapview/EditorCalls.h"

#include "functional/framework/Game.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/tools/eraser/EraserSettings.h"
#include "game/session/GameSession.h"
#include "game/state/EditInGameState.h"
#include "game/state/InGameState.h"

EditorCalls editorCalls;

GameSession* editorSession()
{
    return editorCalls.session ? editorCalls.session() : currentGameSession();
}

IGMapView* editorMapView()
{
    if (editorCalls.mapView)
        return editorCalls.mapView();
    auto* state = theGame ? dynamic_cast<InGameState*>(theGame->getCurrentState()) : nullptr;
    return state ? state->getMapView() : nullptr;
}

void editorCloseUnitDialog()
{
    if (editorCalls.closeUnitDialog)
        editorCalls.closeUnitDialog();
    else if (EditInGameState* editor = currentEditState())
        editor->closeUnitDialog();
}

void editorRemoveUnit(ObjectId id)
{
    if (editorCalls.removeUnit)
        editorCalls.removeUnit(id);
    else if (EditInGameState* editor = currentEditState())
        editor->removeUnit(id);
    else if (GameSession* session = editorSession())
        session->destroyUnit(id, 1);
}

void editorNewUndoAction(const UndoAction& record)
{
    if (editorCalls.newUndoAction)
        editorCalls.newUndoAction(record);
    else
        newUndoAction(record);
}

void editorRefresh(bool panelsToo)
{
    if (editorCalls.refreshEditorEnvironment)
        editorCalls.refreshEditorEnvironment(panelsToo);
    else
        refreshEditorEnvironment(panelsToo);
}

int32_t editorEraserFilter()
{
    return editorCalls.eraserFilter ? editorCalls.eraserFilter() : eraserMode;
}

Point<int> editorEraserSize()
{
    return editorCalls.eraserSize ? editorCalls.eraserSize() : eraserSize;
}
