/*
 * The shared placing state of the road and wall tools. The constructor starts the mouse animation
 * and links a scratch object into the session's map. While nothing is being placed, each move
 * takes that object off and lets the subclass draw it again under the pointer. A left press fixes
 * a start cell and turns placing on, moves drag a pending segment through the segment placer, and
 * each further press commits it and starts the next. In remove mode, presses and drags remove at
 * cells instead. A right press cancels and pops the state, and the destructor cancels pending
 * segments before it deletes the factory.
 */
#include "game/editor/tools/segment/IGSomethingPlaceMapViewState.h"

#include "functional/framework/Trace.h"
#include "game/core/ConsoleFlags.h"
#include "game/ui/MouseAnimation.h"
#include "game/mapview/IGMapView.h"
#include "game/mapview/InGamePainter.h"
#include "game/roads/RSSegmentFactory.h"
#include "game/session/GameSession.h"
#include "game/ui/IGViewEnvironment.h"

#include <cstdlib>

namespace {

// Dereferences the view's painter without a check; the result is null only when that painter has
// no session.
MapStore* sessionMap(IGMapView* view)
{
    GameSession* session = view->getPainter()->gameSession;
    return session ? &session->mapStore : nullptr;
}

} // namespace

IGSomethingPlaceMapViewState::IGSomethingPlaceMapViewState(IGMapView* view, RSSegmentFactory* factory)
    : IGMapViewState(view), segmentFactory(factory), segmentPlacer(sessionMap(view), factory)
{
    TraceScope scope("IGSomethingPlaceMapViewState::IGSomethingPlaceMapViewState");
    // Animation 8 while the tool is active; the destructor sets 0.
    startMouseAnimation(8);
    if (MapStore* map = sessionMap(view)) {
        // The scratch object is made with an empty entry; its id is kept so drawPlacingObject can
        // reuse it at each cell.
        placingObjectId = map->newObject(0, ObjectEntry{});
        map->insertObject(placingObjectId);
    }
}

IGSomethingPlaceMapViewState::~IGSomethingPlaceMapViewState()
{
    try {
        TraceScope scope("IGSomethingPlaceMapViewState::~IGSomethingPlaceMapViewState");
        startMouseAnimation(0);
        if (currentEnvironment)
            currentEnvironment->dispatchToListeners(LISTENER_PLACING_ENDED, 0);
        // While not placing, the scratch object may still stand under the pointer and is taken
        // off.
        if (!placing)
            IGSomethingPlaceMapViewState::removePlacingObject();
        if (InGamePainter* painter = getMapView()->getPainter()) {
            // Undoes what showPieceFootprint set: one-cell placing mode with no margin, and
            // ShowActive off.
            painter->setPlacingMode(1, 1);
            painter->paintFlags &= ~PAINT_FOOTPRINT_MARGIN;
        }
        flagShowActive = false;
        // The placer undoes every pending segment while the factory still lives.
        segmentPlacer.cancel();
        delete segmentFactory;
        segmentFactory = nullptr;
    } catch (...) {
        // A destructor throws nothing on; the trace entry already names it.
    }
}

MapStore* IGSomethingPlaceMapViewState::placerMap()
{
    return sessionMap(getMapView());
}

bool IGSomethingPlaceMapViewState::insideMap(const Point<int>& cell)
{
    const MapStore* map = placerMap();
    return map && map->isInside(cell);
}

void IGSomethingPlaceMapViewState::drawPlacingObjectAt(const Point<int>& cell)
{
    // The placing object is linked into its cell: it is never shown off the map.
    if (!insideMap(cell))
        return;
    const int32_t at[2] = {cell.x, cell.y};
    drawPlacingObject(at);
}

void IGSomethingPlaceMapViewState::drawPlacingObject(const int32_t[2]) {}

void IGSomethingPlaceMapViewState::removePlacingObject()
{
    TraceScope scope("IGSomethingPlaceMapViewState::removePlacingObject");
    // The painter is checked first because sessionMap dereferences it.
    MapStore* map = getMapView()->getPainter() ? placerMap() : nullptr;
    if (!map)
        return;
    const ObjectEntry* object = map->getObject(placingObjectId);
    // Reset only while the OnMap flag is set, so a second call does nothing.
    if (object && (object->flags & ObjectFlags::OnMap))
        map->resetObject(placingObjectId);
}

bool IGSomethingPlaceMapViewState::mayBuildAt(const int32_t[2])
{
    // By default every cell is buildable; the road state asks the road rules instead.
    return true;
}

void IGSomethingPlaceMapViewState::enablePlacing(bool on)
{
    // Turning placing on takes the scratch object off the map so it never stands on the run being
    // laid; turning it off leaves the object off until the next move redraws it.
    if (on && !placing)
        removePlacingObject();
    placing = on;
}

bool IGSomethingPlaceMapViewState::onPress(const Point<int>& p, int32_t key)
{
    TraceScope scope("IGSomethingPlaceMapViewState::onPress");
    IGMapView* view = getMapView();
    InGamePainter* painter = view->getPainter();
    if (key == platform::keys::MouseLeft) {
        const Point<int> cell = cellAt(p);
        // In remove mode every press inside the map removes at the cell and turns placing on, so
        // drags keep removing while the button is held.
        if (removeMode) {
            if (!insideMap(cell))
                return false;
            view->beginMouse();
            enablePlacing(true);
            segmentPlacer.removeAt(cell);
            return false;
        }
        view->beginMouse();
        for (int32_t& v : painter->selectionRect)
            v = 0;
        // The first press needs a buildable cell inside the map; otherwise placing stays off and
        // the press is not taken.
        if (!placing) {
            segmentStart[0] = cell.x;
            segmentStart[1] = cell.y;
            if (!insideMap(cell) || !mayBuildAt(segmentStart))
                return false;
            enablePlacing(true);
            segmentPlacer.setStart(cell);
            return true;
        }
        // A press outside the map while placing is taken but leaves the pending segment as it is.
        if (!insideMap(cell))
            return true;
        segmentEnd[0] = cell.x;
        segmentEnd[1] = cell.y;
        segmentPlacer.dragToPoint(cell);
        segmentPlacer.commit();
        // The next segment begins where this one ended, so the chain turns corners.
        const int32_t dx = segmentEnd[0] - segmentStart[0], dy = segmentEnd[1] - segmentStart[1];
        // Start (2,3), end (7,4): dx 5 beats dy 1, so the new start is (7,3). With equal spans, as
        // from (0,0) to (3,3), y is taken instead, giving (0,3).
        if (std::abs(dx) > std::abs(dy))
            segmentStart[0] = segmentEnd[0];
        else
            segmentStart[1] = segmentEnd[1];
        segmentPlacer.setStart(Point<int>{segmentStart[0], segmentStart[1]});
        return true;
    }
    if (key == platform::keys::MouseRight) {
        // A right press while placing undoes the pending segment and shows the scratch object at
        // the pointer before the state goes.
        if (placing) {
            segmentPlacer.cancel();
            enablePlacing(false);
            drawPlacingObjectAt(cellAt(p));
        }
        // Deletes this state: nothing of it may be touched afterwards.
        view->popMapViewState();
        return true;
    }
    return IGMapViewState::onPress(p, key);
}

bool IGSomethingPlaceMapViewState::onRelease(const Point<int>& p, int32_t key)
{
    TraceScope scope("IGSomethingPlaceMapViewState::onRelease");
    IGMapView* view = getMapView();
    if (key == platform::keys::MouseLeft) {
        // When the view holds the mouse from a left press, it is released here, and the base
        // release runs only while placing.
        if (view->getMouseOwner() == view) {
            view->endMouse();
            if (placing)
                IGMapViewState::onRelease(p, key);
        } else {
            IGMapViewState::onRelease(p, key);
        }
        return true;
    }
    // A right release while not placing removes the segment at the cell and redraws the scratch
    // object there.
    if (key == platform::keys::MouseRight && !placing) {
        const Point<int> cell = cellAt(p);
        if (insideMap(cell)) {
            segmentPlacer.removeAt(cell);
            removePlacingObject();
            drawPlacingObjectAt(cell);
        }
        return true;
    }
    return IGMapViewState::onRelease(p, key);
}

void IGSomethingPlaceMapViewState::onDrag(const Point<int>& p)
{
    TraceScope scope("IGSomethingPlaceMapViewState::onDrag");
    // While removing with placing on, each cell dragged over is removed; any other drag acts as a
    // move.
    if (removeMode && placing) {
        const Point<int> cell = cellAt(p);
        if (insideMap(cell))
            segmentPlacer.removeAt(cell);
    } else {
        onMove(p);
    }
}

void IGSomethingPlaceMapViewState::onMove(const Point<int>& p)
{
    TraceScope scope("IGSomethingPlaceMapViewState::onMove");
    const Point<int> cell = cellAt(p);
    // The end cell is recorded even off the map, but only cells inside it reach the segment
    // placer.
    if (placing && !removeMode) {
        segmentEnd[0] = cell.x;
        segmentEnd[1] = cell.y;
        if (insideMap(cell))
            segmentPlacer.dragTo(cell);
    } else if (!placing) {
        removePlacingObject();
        drawPlacingObjectAt(cell);
    }
    IGMapViewState::onMove(p);
}
