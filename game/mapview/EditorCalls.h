// What the move and erase operations and their map view states ask of the
// editor state and the editor frame, through one replaceable table, so that
// they run, and are tested, without an editor around them.
#pragma once

#include "game/map/ObjectEntry.h"
#include "game/ui/Point.h"

#include <cstdint>

class GameSession;
class IGMapView;

// The undo record that the move and erase write and replay.
struct ObjectToolRecord {
    int32_t kind = 0;  // 1 moved object, 2 placed object, 3 erased unit
    int32_t x = 0;
    int32_t y = 0;
    uint32_t typeId = 0;
    uint32_t objectId = 0;
    int32_t areaWidth = 0;
    int32_t areaHeight = 0;
    uint8_t player = 0;
    int32_t eraseMode = 0;  // 0 every object, 1 player 2, 2 units, 3 buildings, 4 player 3
};

constexpr int32_t UNDO_MOVED_OBJECT = 1;
constexpr int32_t UNDO_PLACED_OBJECT = 2;
constexpr int32_t UNDO_ERASED_UNIT = 3;

struct EditorCalls {
    GameSession* (*session)() = nullptr;  // the current game state's session when null
    IGMapView* (*mapView)() = nullptr;     // the current game state's map view
    void (*closeUnitDialog)() = nullptr;
    // Without an editor state the session destroys the object itself.
    void (*removeUnit)(ObjectId id) = nullptr;
    void (*newUndoAction)(const ObjectToolRecord& record) = nullptr;
    void (*refreshEditorEnvironment)(bool panelsToo) = nullptr;
    // The eraser panel's settings: the filter and the size in cells.
    int32_t (*eraserFilter)() = nullptr;
    Point<int> (*eraserSize)() = nullptr;
};

extern EditorCalls editorCalls;

GameSession* editorSession();
IGMapView* editorMapView();
void editorCloseUnitDialog();
void editorRemoveUnit(ObjectId id);
void editorNewUndoAction(const ObjectToolRecord& record);
void editorRefresh(bool panelsToo);
int32_t editorEraserFilter();
Point<int> editorEraserSize();
