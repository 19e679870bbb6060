/*
 * Handles the keys of the editor map view's default state. Delete erases the whole selection as
 * undoable records applied through the eraser tool, and the right button goes to the editor's
 * context menu. Every other key falls through to the base map state. eraseSelection takes its
 * session from the current game, or failing that from the painter of the view given to bind.
 */
#include "game/state/EIGMapViewState.h"

#include "functional/framework/Trace.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/tools/eraser/ObjectEraserTool.h"
#include "game/map/MapStore.h"
#include "game/mapview/EditorCalls.h"
#include "game/mapview/IGMapView.h"
#include "game/mapview/InGamePainter.h"
#include "game/session/GameSession.h"
#include "game/state/InGameState.h"

#include <vector>

bool EIGMapViewState::onPress(const Point<int>& p, int32_t key)
{
    TraceScope scope("EIGMapViewState::onPress");
    if (key == platform::keys::Delete) {
        eraseSelection();
        return true;
    }
    // The editor frame owns the right button; it never reaches the views behind.
    if (key == platform::keys::MouseRight) {
        handleEditorContextMenu(uint32_t(key));
        return true;
    }
    return IGMapViewState::onPress(p, key);
}

void EIGMapViewState::eraseSelection()
{
    GameSession* session = currentGameSession();
    // The fallback to the view's painter only works after bind has set mapView.
    if (!session && mapView && mapView->getPainter())
        session = mapView->getPainter()->gameSession;
    if (!session || session->selection.empty())
        return;
    // Built from a copy: every erase changes the selection.
    const std::set<ObjectId> selected = session->selection;
    std::vector<UndoAction> records;
    // Ids that no longer map to an object are skipped. Each record covers a single cell at the
    // object's position, with erase mode 0 and the player taken from the id's top four bits.
    for (ObjectId id : selected) {
        const ObjectEntry* object = session->mapStore.getObject(id);
        if (!object)
            continue;
        UndoAction r;
        r.kind = UNDO_ERASED_UNIT;
        r.x = object->x;
        r.y = object->y;
        r.objectId = id;
        r.areaWidth = 1;
        r.areaHeight = 1;
        r.player = uint8_t(id >> 28);
        r.eraseMode = 0;
        records.push_back(r);
    }
    // The higher id first.
    for (auto it = records.rbegin(); it != records.rend(); ++it)
        ObjectEraserTool(true).apply(*it);
}
