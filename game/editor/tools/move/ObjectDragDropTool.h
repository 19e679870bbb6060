// Moves one map object to another cell, keeping its map position, draw
// position and cell links together: the move tool's drop, the undo of a
// move and the map-move dialog.
#pragma once

#include "game/editor/UndoStack.h"
#include "game/mapview/EditorCalls.h"

class ObjectDragDropTool {
public:
    explicit ObjectDragDropTool(bool recordUndo) : recordUndo(recordUndo) {}
    virtual ~ObjectDragDropTool() = default;

    // Moves objectId so that its footprint starts at (x, y); false when the
    // object is missing, its type unknown, or the target blocked or off the map.
    virtual bool apply(const UndoAction& record);

    bool recordUndo;
};
