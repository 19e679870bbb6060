// The map view's editing tools as the frame starts and replays them: the
// eraser's and the mover's map view states, and the move and erase replays
// of the undo stack.
#pragma once

#include "game/editor/UndoStack.h"

class IGMapView;

// Replaces the map view's current state by a new eraser state over eraserMode and eraserSize.
void startEditorEraser(IGMapView* view);
// Pushes the drag-and-drop state of the move tool.
void startEditorMover(IGMapView* view);
// Moves the object back, or erases the one-cell area; neither records an undo step.
bool replayMove(const UndoAction& action);
bool replayErase(const UndoAction& action);
