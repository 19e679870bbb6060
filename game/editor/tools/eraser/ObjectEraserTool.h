// Erases the map objects that a filter picks inside a rectangle of cells:
// the eraser tool on every press and drag, and the undo of a placed object.
#pragma once

#include "game/editor/UndoStack.h"
#include "game/mapview/EditorCalls.h"

// Which objects an erase removes.
constexpr int32_t ERASE_EVERYTHING = 0;
constexpr int32_t ERASE_ANIMALS = 1;
constexpr int32_t ERASE_UNITS = 2;
constexpr int32_t ERASE_BUILDINGS = 3;
constexpr int32_t ERASE_RESOURCES = 4;
// What one placement made: the record's object and whatever its owner got
// after it (a family, a worker); never what stood on the cell before.
constexpr int32_t ERASE_PLACED = 5;

class ObjectEraserTool {
public:
    explicit ObjectEraserTool(bool recordUndo) : recordUndo(recordUndo) {}
    virtual ~ObjectEraserTool() = default;

    // The rectangle's bottom-right cell is (x, y), its size (areaWidth,
    // areaHeight); false only without a game session.
    virtual bool apply(const UndoAction& record);

    bool recordUndo;
};
