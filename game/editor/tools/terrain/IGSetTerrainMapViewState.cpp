/*
 * Map view state for the ground tool: a left press paints under the brush at the pressed cell and
 * starts a stroke, a drag paints each newly entered cell, and release ends the stroke. Cells are
 * painted through the editor view's setTerrainTileAt with the map store and map manager taken from
 * the painter at construction. The panel changes class, tile and size in place through
 * setTerrainBrush. Construction starts mouse animation 8 and destruction sets it back to 0.
 */
#include "game/editor/tools/terrain/IGSetTerrainMapViewState.h"

#include "functional/framework/Trace.h"
#include "game/ui/MouseAnimation.h"
#include "game/mapview/IGMapView.h"
#include "game/mapview/InGamePainter.h"
#include "game/session/GameSession.h"
#include "game/state/EIGMapView.h"

// Starts at (-1, -1), which no map cell matches, so the first drag always paints.
Point<int> IGSetTerrainMapViewState::lastDragCell{-1, -1};

IGSetTerrainMapViewState::IGSetTerrainMapViewState(EIGMapView* view, int32_t cls, int32_t tile, uint32_t size)
    : IGMapViewState(view), terrainClass(cls), terrainTile(tile), brushSize(size), editorView(view)
{
    TraceScope scope("IGSetTerrainMapViewState::IGSetTerrainMapViewState");
    InGamePainter* painter = view->getPainter();
    // Without a game session there is no map store and painting does nothing.
    mapStore = painter->gameSession ? &painter->gameSession->mapStore : nullptr;
    mapMgr = painter->mapMgr;
    startMouseAnimation(8);
}

IGSetTerrainMapViewState::~IGSetTerrainMapViewState()
{
    startMouseAnimation(0);
}

void IGSetTerrainMapViewState::setTerrainBrush(int32_t cls, int32_t tile, uint32_t size)
{
    terrainClass = cls;
    terrainTile = tile;
    brushSize = size;
}

void IGSetTerrainMapViewState::setTerrainAt(Point<int> cell)
{
    TraceScope scope("IGSetTerrainMapViewState::setTerrainAt");
    // Off-map cells are skipped, so a brush can overhang the map edge.
    if (mapStore && mapStore->isInside(cell))
        editorView->setTerrainTileAt(cell, terrainClass, terrainTile, mapStore, mapMgr);
}

void IGSetTerrainMapViewState::setTerrain(Point<int> cell)
{
    TraceScope scope("IGSetTerrainMapViewState::setTerrain");
    setTerrainAt(cell);
    // Sizes below 2 paint the centre only (the unsigned s - 1 of size 0 would run the loop for ever).
    if (brushSize >= 2) {
        const int64_t s = brushSize;
        // Offsets 0 to s-2 on each axis are mirrored into four quadrants; size 3 paints a 3x3
        // square, and the disc test first drops corners at size 7, where (5,5) gives 50 > 49.
        // Cells on the axes are painted more than once.
        for (int64_t a = 0; a <= s - 2; ++a)
            for (int64_t b = 0; b <= s - 2; ++b) {
                if (double(a * a + b * b) > double(s) * double(s))
                    continue;
                const int32_t da = int32_t(a), db = int32_t(b);
                setTerrainAt({cell.x - da, cell.y - db});
                setTerrainAt({cell.x + da, cell.y - db});
                setTerrainAt({cell.x - da, cell.y + db});
                setTerrainAt({cell.x + da, cell.y + db});
            }
    }
    // One change count step per brush application.
    if (mapStore)
        mapStore->incrementChangeCount();
}

bool IGSetTerrainMapViewState::onPress(const Point<int>& p, int32_t key)
{
    TraceScope scope("IGSetTerrainMapViewState::onPress");
    if (key == platform::keys::MouseLeft) {
        // A left press paints at once and starts the stroke that drags continue.
        setTerrain(cellAt(p));
        stroking = true;
        return true;
    }
    const bool answer = IGMapViewState::onPress(p, key);
    // For Escape and F1 + 9 the base state's answer is replaced with false.
    return key == platform::keys::Escape || key == (platform::keys::F1 + 9) ? false : answer;
}

void IGSetTerrainMapViewState::onDrag(const Point<int>& p)
{
    TraceScope scope("IGSetTerrainMapViewState::onDrag");
    if (stroking) {
        const Point<int> cell = cellAt(p);
        // Moving within one cell paints only once.
        if (cell != lastDragCell) {
            setTerrain(cell);
            lastDragCell = cell;
        }
    }
    IGMapViewState::onDrag(p);
}

bool IGSetTerrainMapViewState::onRelease(const Point<int>& p, int32_t key)
{
    TraceScope scope("IGSetTerrainMapViewState::onRelease");
    if (key == platform::keys::MouseLeft && stroking) {
        stroking = false;
        // Ending a stroke counts as one more change.
        if (mapStore)
            mapStore->incrementChangeCount();
        return true;
    }
    return IGMapViewState::onRelease(p, key);
}

void IGSetTerrainMapViewState::onMove(const Point<int>& p)
{
    TraceScope scope("IGSetTerrainMapViewState::onMove");
    IGMapViewState::onMove(p);
}
