// What the move and erase operations and their map view states ask of the
// editor state and the editor frame, through one replaceable table, so that
// they run, and are tested, without an editor around them. An empty entry
// makes the editor's own call, which the editor registers: the view knows
// no editor.
#pragma once

#include "game/core/Point.h"
#include "game/map/ObjectEntry.h"

#include <cstdint>

class GameSession;
class IGMapView;
struct UndoAction;

struct EditorCalls {
    GameSession* (*session)() = nullptr;
    IGMapView* (*mapView)() = nullptr;
    void (*closeUnitDialog)() = nullptr;
    void (*removeUnit)(ObjectId id) = nullptr;
    void (*newUndoAction)(const UndoAction& record) = nullptr;
    void (*refreshEditorEnvironment)(bool panelsToo) = nullptr;
    // The eraser panel's settings: the filter and the size in cells.
    int32_t (*eraserFilter)() = nullptr;
    Point<int> (*eraserSize)() = nullptr;
};

extern EditorCalls editorCalls;
// The editor's own calls; without them the session destroys a removed object
// itself and the rest does nothing.
void setEditorOwnCalls(const EditorCalls& calls);

// The current game state's session and map view.
GameSession* editorSession();
IGMapView* editorMapView();
void editorCloseUnitDialog();
// The editor state's removal; without one the session destroys the object itself.
void editorRemoveUnit(ObjectId id);
void editorNewUndoAction(const UndoAction& record);
void editorRefresh(bool panelsToo);
int32_t editorEraserFilter();
Point<int> editorEraserSize();
