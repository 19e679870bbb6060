/*
 * Runs the object eraser on the editor map: the state marks the eraser's footprint on the painter,
 * and each left press and each drag builds an erase record for the square at the cell under the
 * mouse and hands it to ObjectEraserTool. startMapViewTool swaps tool states on the editor view,
 * popping the old one before the new one is built.
 */
#include "game/editor/tools/eraser/EraserMapViewState.h"

#include "functional/framework/Game.h"
#include "functional/framework/Trace.h"
#include "functional/gamestate/GameState.h"
#include "game/core/ConsoleFlags.h"
#include "game/editor/tools/eraser/ObjectEraserTool.h"
#include "game/ui/MouseAnimation.h"
#include "game/mapview/AnimationSlot.h"
#include "game/mapview/IGMapView.h"
#include "game/mapview/InGamePainter.h"
#include "game/ui/IGViewEnvironment.h"

#include <new>

void markFootprint(InGamePainter* painter, Point<int> size)
{
    const uint32_t none[32] = {};
    painter->setPlacingMode(size.x, size.y);
    painter->paintFlags &= ~PAINT_FOOTPRINT_MARGIN;
    flagShowActive = true;
    painter->paintFlags &= ~PAINT_PLACING_BLOCKED;
    painter->setPlacingObject(none);
}

Point<int> cellUnderMouse(IGMapView* view)
{
    Point<int> mouse{0, 0};
    // The current game state's mouse position wins; the environment's is used only without one,
    // and (0,0) when neither is available.
    if (theGame && theGame->getCurrentState()) {
        const GamePoint at = theGame->getCurrentState()->getMousePosition();
        mouse = {at.x, at.y};
    } else if (auto* root = dynamic_cast<IGViewEnvironment*>(view->environment)) {
        mouse = root->mousePos;
    }
    float pixel[2];
    view->getPainter()->toMap(float(mouse.x), float(mouse.y), pixel[0], pixel[1]);
    float cell[2];
    // The screen position goes to map pixels, then to a cell; the int cast truncates towards zero.
    worldToMap(cell, pixel);
    return Point<int>{int32_t(cell[0]), int32_t(cell[1])};
}

EraserMapViewState::EraserMapViewState(IGMapView* view) : IGMapViewState(view)
{
    TraceScope scope("EraserMapViewState::EraserMapViewState");
    startMouseAnimation(8);
    markFootprint(view->getPainter(), editorEraserSize());
}

EraserMapViewState::~EraserMapViewState()
{
    // Exceptions are swallowed so none leaves the destructor.
    try {
        TraceScope scope("EraserMapViewState::~EraserMapViewState");
        startMouseAnimation(0);
        // The view deletes its painter before its states.
        if (InGamePainter* painter = getMapView()->getPainter()) {
            painter->paintFlags &= ~PAINT_FOOTPRINT_MARGIN;
            painter->setPlacingMode(1, 1);
        }
    } catch (...) {
    }
}

bool EraserMapViewState::onPress(const Point<int>&, int32_t key)
{
    TraceScope scope("EraserMapViewState::onPress");
    if (key == platform::keys::MouseLeft)
        eraseUnderMouse();
    return true;
}

void EraserMapViewState::onDrag(const Point<int>&)
{
    TraceScope scope("EraserMapViewState::onDrag");
    eraseUnderMouse();
}

void EraserMapViewState::eraseUnderMouse()
{
    const Point<int> cell = cellUnderMouse(getMapView());
    const Point<int> size = editorEraserSize();
    UndoAction record;
    // The cell is the bottom-right corner of the erased square: ObjectEraserTool::apply walks left
    // and up from it, so a 3x3 eraser at (10,10) covers cells 8 to 10 on both axes.
    record.x = cell.x;
    record.y = cell.y;
    record.areaWidth = size.x;
    record.areaHeight = size.y;
    record.eraseMode = uint32_t(editorEraserFilter());
    ObjectEraserTool(true).apply(record);
}

void startMapViewTool(IGMapViewState* (*make)(IGMapView* view))
{
    TraceScope scope("IGMapView::pushMapViewState");
    IGMapView* view = editorMapView();
    if (!view)
        return;
    view->popMapViewState();
    IGMapViewState* state = make(view);
    // new (std::nothrow) yields null on failure, which becomes this exception, after the old state
    // is already gone.
    if (!state)
        throw NoMoreMemoryException{};
    view->replaceMapViewState(state);
}

void startObjectEraser()
{
    startMapViewTool([](IGMapView* view) -> IGMapViewState* { return new (std::nothrow) EraserMapViewState(view); });
}
