/*
 * Fills an EditorCalls table and registers it with setEditorOwnCalls. Apart from the session, each
 * call looks up the current state when it runs. Unit removal goes through the editor state when it
 * is current, else to the editor session's destroyUnit; the map view comes from the current
 * in-game state, else from the editor environment.
 */
#include "game/state/EditorOwnCalls.h"

#include "functional/framework/Game.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/tools/eraser/EraserSettings.h"
#include "game/editor/UndoStack.h"
#include "game/mapview/EditorCalls.h"
#include "game/session/GameSession.h"
#include "game/state/EditInGameState.h"
#include "game/state/InGameState.h"

void installEditorOwnCalls()
{
    EditorCalls calls;
    calls.session = currentGameSession;
    // Before the editor state has its map view, the frame's.
    calls.mapView = []() -> IGMapView* {
        auto* state = theGame ? dynamic_cast<InGameState*>(theGame->getCurrentState()) : nullptr;
        if (state && state->getMapView())
            return state->getMapView();
        return editorEnvironment ? editorEnvironment->mapView() : nullptr;
    };
    calls.closeUnitDialog = [] {
        if (EditInGameState* editor = currentEditState())
            editor->closeUnitDialog();
    };
    calls.removeUnit = [](ObjectId id) {
        if (EditInGameState* editor = currentEditState())
            editor->removeUnit(id);
        else if (GameSession* session = editorSession())
            session->destroyUnit(id, 1);
    };
    calls.newUndoAction = [](const UndoAction& record) { newUndoAction(record); };
    calls.refreshEditorEnvironment = [](bool panelsToo) { refreshEditorEnvironment(panelsToo); };
    // The eraser settings are read at each call, so panel changes take effect at once.
    calls.eraserFilter = [] { return eraserMode; };
    calls.eraserSize = [] { return eraserSize; };
    setEditorOwnCalls(calls);
}
