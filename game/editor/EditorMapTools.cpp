#include "game/editor/EditorMapTools.h"

#include "functional/framework/Log.h"
#include "game/editor/EditorDocument.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/EraserSettings.h"
#include "game/mapview/EditorCalls.h"
#include "game/mapview/EraserMapViewState.h"
#include "game/mapview/IGMapView.h"
#include "game/mapview/ODragDropMapViewState.h"
#include "game/mapview/ObjectDragDropTool.h"
#include "game/mapview/ObjectEraserTool.h"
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

void startEditorEraser(IGMapView*)
{
    startObjectEraser();
}

void startEditorMover(IGMapView*)
{
    startObjectDragDrop();
}

bool replayMove(const UndoAction& action)
{
    return ObjectDragDropTool(false).apply(action);
}

bool replayErase(const UndoAction& action)
{
    return ObjectEraserTool(false).apply(action);
}

void startBuildingPlacer(const Rect&, uint16_t typeId, EditInGameState*, uint8_t owner, int32_t brushSize,
                         uint32_t options)
{
    logPrintf("placing type %u for player %u (brush %d, options 0x%x): the building placer is not available yet\n",
              unsigned(typeId), unsigned(owner), brushSize, options);
}

void removeBuildingPlacer() {}

void startWallPlacer(IGMapView*, uint8_t wallType, uint32_t)
{
    logPrintf("placing walls of type %u: the wall placing state is not available yet\n", unsigned(wallType));
}

void startRoadPlacer(IGMapView*)
{
    logPrintf("roads: the road placing state is not available yet\n");
}

void setRoadRemoving(IGMapView*, bool) {}
