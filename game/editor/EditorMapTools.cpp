/*
 * Adapters from the editor's tool calls to the map-view tools. The eraser and the mover start the
 * object tools, and undo replay builds a temporary tool that applies the recorded action. Building
 * placement goes to the building placer services. Walls and roads push a new placing state onto
 * the given view.
 */
#include "game/editor/EditorMapTools.h"

#include "game/editor/EditorDocument.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/EraserSettings.h"
#include "game/mapview/EditorCalls.h"
#include "game/mapview/EraserMapViewState.h"
#include "game/mapview/IGMapView.h"
#include "game/mapview/IGRoadPlaceMapViewState.h"
#include "game/mapview/IGWallPlaceMapViewState.h"
#include "game/mapview/ODragDropMapViewState.h"
#include "game/mapview/ObjectDragDropTool.h"
#include "game/mapview/ObjectEraserTool.h"
#include "game/session/GameSession.h"
#include "game/state/BuildingPlacerServices.h"
#include "game/state/EIGMapView.h"
#include "game/state/EditInGameState.h"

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
    // A temporary tool, built with false, replays the action; the result is whatever apply
    // answers.
    return ObjectDragDropTool(false).apply(action);
}

bool replayErase(const UndoAction& action)
{
    return ObjectEraserTool(false).apply(action);
}

void startBuildingPlacer(const Rect&, uint16_t typeId, EditInGameState* state, uint8_t owner, int32_t placing,
                         uint32_t options)
{
    createNewBuildingPlacer(typeId, state, owner, placing, int32_t(options));
}

void removeBuildingPlacer()
{
    destroyCurrentBuildingPlacer();
}

void startWallPlacer(IGMapView* view, uint8_t wallType, uint32_t owner)
{
    // A null view starts nothing. Otherwise the view is handed a placing state created here with
    // new.
    if (view)
        view->pushMapViewState(new IGWallPlaceMapViewState(view, wallType, owner));
}

void startRoadPlacer(IGMapView* view)
{
    // The roads tool passes no player, so no goods are counted.
    if (view)
        view->pushMapViewState(new IGRoadPlaceMapViewState(view, 0, false));
}

void setRoadRemoving(IGMapView* view, bool remove)
{
    // Only a road placing state the panel made is switched.
    if (auto* road = view ? dynamic_cast<IGRoadPlaceMapViewState*>(view->getMapViewState()) : nullptr)
        road->reset(remove);
}
