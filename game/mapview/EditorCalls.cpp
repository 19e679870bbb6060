#include "game/mapview/EditorCalls.h"

#include "game/session/GameSession.h"
#include "game/state/InGameState.h"

EditorCalls editorCalls;

GameSession* editorSession()
{
    return editorCalls.session ? editorCalls.session() : currentGameSession();
}

IGMapView* editorMapView()
{
    return editorCalls.mapView ? editorCalls.mapView() : nullptr;
}

void editorCloseUnitDialog()
{
    if (editorCalls.closeUnitDialog)
        editorCalls.closeUnitDialog();
}

void editorRemoveUnit(ObjectId id)
{
    if (editorCalls.removeUnit) {
        editorCalls.removeUnit(id);
        return;
    }
    if (GameSession* session = editorSession())
        session->destroyUnit(id, 1);
}

void editorNewUndoAction(const ObjectToolRecord& record)
{
    if (editorCalls.newUndoAction)
        editorCalls.newUndoAction(record);
}

void editorRefresh(bool panelsToo)
{
    if (editorCalls.refreshEditorEnvironment)
        editorCalls.refreshEditorEnvironment(panelsToo);
}

int32_t editorEraserFilter()
{
    return editorCalls.eraserFilter ? editorCalls.eraserFilter() : 0;
}

Point<int> editorEraserSize()
{
    return editorCalls.eraserSize ? editorCalls.eraserSize() : Point<int>{1, 1};
}
