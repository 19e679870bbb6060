#include "game/editor/EditorMapTools.h"

#include "game/editor/EditorDocument.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/tools/eraser/EraserSettings.h"
#include "game/mapview/EditorCalls.h"
#include "game/mapview/IGMapView.h"
#include "game/session/GameSession.h"
#include "game/state/EIGMapView.h"
#include "game/state/EditInGameState.h"

void installEditorCalls()
{
    editorCalls.mapView = []() -> IGMapView* {
        EditInGameState* state = currentEditorState();
        if (state && state->getMapView())
            return state->getMapView();
        return editorEnvironment ? editorEnvironment->mapView() : nullptr;
    };
    editorCalls.removeUnit = [](ObjectId id) {
        if (EditInGameState* state = currentEditorState())
            state->removeUnit(id);
        else if (GameSession* session = editorSession())
            session->destroyUnit(id, 1);
    };
    editorCalls.newUndoAction = [](const UndoAction& record) { newUndoAction(record); };
    editorCalls.refreshEditorEnvironment = [](bool panelsToo) { refreshEditorEnvironment(panelsToo); };
    editorCalls.eraserFilter = [] { return eraserMode; };
    editorCalls.eraserSize = [] { return eraserSize; };
}
