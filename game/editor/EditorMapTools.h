// The map view's editing tools as the frame starts and replays them: the
// eraser's and the mover's map view states, and the move and erase replays
// of the undo stack.
#pragma once

#include "functional/render/Rect.h"
#include "game/editor/UndoStack.h"

#include <cstdint>

class IGMapView;

// Replaces the map view's current state by a new eraser state over eraserMode and eraserSize.
void startEditorEraser(IGMapView* view);
// Pushes the drag-and-drop state of the move tool.
void startEditorMover(IGMapView* view);
// Moves the object back, or erases the one-cell area; neither records an undo step.
bool replayMove(const UndoAction& action);
bool replayErase(const UndoAction& action);

class EditInGameState;

// The building placer of a placer panel, and the wall placing state of its wall entries.
void startBuildingPlacer(const Rect& screen, uint16_t typeId, EditInGameState* state, uint8_t owner,
                         int32_t placing, uint32_t options);
void removeBuildingPlacer();
void startWallPlacer(IGMapView* view, uint8_t wallType, uint32_t owner);

// The roads tool's placing state: pushed over the base state, then switched between building and removing.
void startRoadPlacer(IGMapView* view);
void setRoadRemoving(IGMapView* view, bool remove);
