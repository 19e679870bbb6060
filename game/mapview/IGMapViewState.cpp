/*
 * Implements the default map view state. A left press starts a rubber-band selection in map pixels
 * that each drag resizes and the left release applies to the session's selection. A right release
 * interacts with what lies under the cursor, and keys zoom, scroll or notify. Presses and releases
 * return whether they were handled, and unhandled ones go on to IGViewBase. Its paint runs the
 * view's zoom step before the painter paints.
 */
#include "game/mapview/IGMapViewState.h"

#include "functional/framework/Trace.h"
#include "game/mapview/AnimationSlot.h"
#include "game/mapview/IGMapView.h"
#include "game/mapview/InGamePainter.h"
#include "game/mapview/MapViewInput.h"
#include "game/session/GameSession.h"
#include "game/ui/MouseAnimation.h"

#include <algorithm>
#include <cstdlib>
#include <set>

Point<int> IGMapViewState::mapPixelAt(const Point<int>& p)
{
    float x = 0, y = 0;
    getMapView()->getPainter()->toMap(float(p.x), float(p.y), x, y);
    // Map pixels are truncated toward zero.
    return Point<int>{int32_t(x), int32_t(y)};
}

Point<int> IGMapViewState::cellAt(const Point<int>& p)
{
    const Point<int> pixel = mapPixelAt(p);
    return mapPixelToCell(pixel.x, pixel.y);
}

bool IGMapViewState::onPress(const Point<int>& p, int32_t key)
{
    TraceScope scope("IGMapView::onPress");
    IGMapView* view = getMapView();
    const int32_t* velocity = view->scrollVelocity;
    switch (key) {
    case platform::keys::MouseLeft:
        beginSelect(p);
        return true;
    case platform::keys::KeypadPlus:
        // 16 * 0.0625 makes each key press one zoom level.
        view->stepZoomTarget(MAP_VIEW_ZOOM_STEP * 0.0625f);
        return true;
    case platform::keys::KeypadMinus:
        view->stepZoomTarget(-MAP_VIEW_ZOOM_STEP * 0.0625f);
        return true;
    case platform::keys::KeypadMultiply:
        view->startZoomTo(0);
        return true;
    case platform::keys::End:
        view->startZoomTo(-4);
        return true;
    case platform::keys::Home:
        view->startZoomTo(4);
        return true;
    case platform::keys::Return:
        view->notify(NOTIFY_MAP_VIEW_ENTER);
        return true;
    case platform::keys::Left:
    case platform::keys::Right: {
        // The other axis keeps its velocity, so two held arrows scroll diagonally. The key counts
        // as handled only while edge scrolling is on; otherwise it also reaches IGViewBase, and
        // the velocity is set either way.
        const int32_t v[2] = {key == platform::keys::Left ? -MAP_VIEW_SCROLL_UNIT : MAP_VIEW_SCROLL_UNIT, velocity[1]};
        view->setScrollVelocity(v);
        return view->edgeScrolling;
    }
    case platform::keys::Up:
    case platform::keys::Down: {
        const int32_t v[2] = {velocity[0], key == platform::keys::Up ? -MAP_VIEW_SCROLL_UNIT : MAP_VIEW_SCROLL_UNIT};
        view->setScrollVelocity(v);
        return view->edgeScrolling;
    }
    default:
        return false;
    }
}

bool IGMapViewState::onRelease(const Point<int>& p, int32_t key)
{
    TraceScope scope("IGMapView::onRelease");
    IGMapView* view = getMapView();
    const int32_t* velocity = view->scrollVelocity;
    switch (key) {
    case platform::keys::MouseLeft:
        endSelect(p);
        return true;
    case platform::keys::MouseRight:
        interactAt(p);
        return true;
    case platform::keys::Left:
    case platform::keys::Right: {
        // A release stops only its own axis.
        const int32_t v[2] = {0, velocity[1]};
        view->setScrollVelocity(v);
        return view->edgeScrolling;
    }
    case platform::keys::Up:
    case platform::keys::Down: {
        const int32_t v[2] = {velocity[0], 0};
        view->setScrollVelocity(v);
        return view->edgeScrolling;
    }
    default:
        return false;
    }
}

void IGMapViewState::onDrag(const Point<int>& p)
{
    TraceScope scope("IGMapView::onDrag");
    IGMapView* view = getMapView();
    // Runs only while the view holds the mouse, which beginSelect takes. The rect is kept as its
    // least corner and size, e.g. anchor (100, 50) and pixel (40, 80) give (40, 50, 60, 30).
    if (view->getMouseOwner() == view) {
        const Point<int> pixel = mapPixelAt(p);
        const int32_t* anchor = view->selectAnchor;
        int32_t* r = view->getPainter()->selectionRect;
        r[0] = std::min(pixel.x, anchor[0]);
        r[1] = std::min(pixel.y, anchor[1]);
        r[2] = std::abs(pixel.x - anchor[0]);
        r[3] = std::abs(pixel.y - anchor[1]);
    }
    const int32_t point[2] = {p.x, p.y};
    view->updateScrollAccel(point);
}

void IGMapViewState::onMove(const Point<int>& p)
{
    TraceScope scope("IGMapView::onMove");
    const int32_t point[2] = {p.x, p.y};
    getMapView()->updateScrollAccel(point);
    if (getMouseAnimation() == 2)
        startMouseAnimation(0);
}

void IGMapViewState::onPaint()
{
    TraceScope scope("IGMapViewState::onPaint");
    IGMapView* view = getMapView();
    // The zoom step runs before painting, so the painter draws at the current level.
    view->zoomStep();
    InGamePainter* painter = view->getPainter();
    // PAINT_SELECTING is on exactly while a selection drag owns the mouse.
    if (view->getMouseOwner() == view)
        painter->paintFlags |= PAINT_SELECTING;
    else
        painter->paintFlags &= ~PAINT_SELECTING;
    painter->paint();
}

void IGMapViewState::onLeave()
{
    TraceScope scope("IGMapViewState::onLeave");
    IGMapView* view = getMapView();
    if (view->edgeScrolling) {
        const int32_t stop[2] = {0, 0};
        view->setScrollVelocity(stop);
    }
}

void IGMapViewState::beginSelect(const Point<int>& p)
{
    TraceScope scope("IGMapViewState::beginSelect");
    IGMapView* view = getMapView();
    // Taking the mouse marks the drag as a selection for onDrag, onPaint and endSelect.
    view->beginMouse();
    const Point<int> pixel = mapPixelAt(p);
    view->selectAnchor[0] = pixel.x;
    view->selectAnchor[1] = pixel.y;
    int32_t* r = view->getPainter()->selectionRect;
    r[0] = pixel.x;
    r[1] = pixel.y;
    r[2] = 0;
    r[3] = 0;
}

void IGMapViewState::endSelect(const Point<int>&)
{
    TraceScope scope("IGMapViewState::endSelect");
    IGMapView* view = getMapView();
    // A release without a matching press changes nothing.
    if (view->getMouseOwner() != view)
        return;
    view->endMouse();
    InGamePainter* painter = view->getPainter();
    GameSession* session = painter->gameSession;
    if (!session)
        return;
    const bool shift = mapViewKeyDown(platform::keys::EitherShift);
    const bool control = mapViewKeyDown(platform::keys::EitherControl);
    // Shift or control keeps the current selection; control also turns each already selected
    // picked object off, while otherwise every picked object is added.
    if (!shift && !control)
        session->clearSelection();
    std::set<ObjectId> picked;
    painter->getSelectedObjects(picked);
    for (ObjectId id : picked) {
        const ObjectEntry* object = session->mapStore.getObject(id);
        // Only objects still present and flagged created can be selected.
        if (!object || !(object->flags & OBJECT_FLAG_CREATED))
            continue;
        if (control && (object->flags & OBJECT_FLAG_SELECTED))
            session->removeSelection(id);
        else
            session->addSelection(id);
    }
    // Runs whenever a selection was applied, even with nothing picked.
    view->doEditorStuff();
}

Point<int> IGMapViewState::borderCell(const Point<int>& pixel, const MapStore& map)
{
    const Point<int> cell = mapPixelToCell(pixel.x, pixel.y);
    // Clamped to the last cell, so a click off the map acts on the nearest border cell.
    return Point<int>{std::clamp(cell.x, 0, int32_t(map.getWidth()) - 1),
                      std::clamp(cell.y, 0, int32_t(map.getHeight()) - 1)};
}

void IGMapViewState::interactAt(const Point<int>& p)
{
    InGamePainter* painter = getMapView()->getPainter();
    const Point<int> pixel = mapPixelAt(p);
    GameSession* session = painter->gameSession;
    if (!session)
        return;
    const Point<int> cell = borderCell(pixel, session->mapStore);
    int32_t* r = painter->selectionRect;
    r[0] = pixel.x;
    r[1] = pixel.y;
    // A 2 by 2 pixel rect at the click lets getSelectedObjects pick what is under the cursor, and
    // the clamped cell is passed alongside.
    r[2] = 2;
    r[3] = 2;
    std::set<ObjectId> picked;
    painter->getSelectedObjects(picked);
    session->interactMap(cell, picked);
}
