/*
 * Runs the editor's move tool as a map view state. The constructor raises objectDragActive, sets
 * the mouse animation, puts the painter into one-cell placing mode and shows the tool's icon and
 * text in the status bar. The destructor turns each of these back. A left release with a selection
 * moves its first object to the cell under the mouse through ObjectDragDropTool, which also
 * records the undo, and then clears the selection. A right release pops the state, and
 * startObjectDragDrop gives the map view a factory that makes a new one.
 */
#include "game/editor/tools/move/ODragDropMapViewState.h"

#include "functional/framework/Trace.h"
#include "functional/fs/StringTable.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/tools/eraser/EraserMapViewState.h"
#include "game/editor/tools/move/ObjectDragDropTool.h"
#include "game/ui/MouseAnimation.h"
#include "game/mapview/IGMapView.h"
#include "game/mapview/InGamePainter.h"
#include "game/session/GameSession.h"
#include "game/ui/IGViewEnvironment.h"

#include <new>

bool objectDragActive = false;

namespace {

constexpr unsigned MOVE_TOOL_TEXT = 47045;

} // namespace

ODragDropMapViewState::ODragDropMapViewState(IGMapView* view) : IGMapViewState(view)
{
    TraceScope scope("ODragDropMapViewState::ODragDropMapViewState");
    startMouseAnimation(8);
    objectDragActive = true;
    view->getPainter()->setPlacingMode(1, 1);
    resetEditorStatusbarTool("ei_move.tga");
    setEditorStatusbarText(loadTableString(MOVE_TOOL_TEXT));
    markFootprint(view->getPainter(), {1, 1});
}

ODragDropMapViewState::~ODragDropMapViewState()
{
    // A destructor must not throw, so any failure while the view is restored is swallowed here.
    try {
        TraceScope scope("ODragDropMapViewState::~ODragDropMapViewState");
        startMouseAnimation(0);
        objectDragActive = false;
        resetEditorStatusbarTool("");
        // The view deletes its painter before its states.
        if (InGamePainter* painter = getMapView()->getPainter()) {
            painter->paintFlags &= ~PAINT_FOOTPRINT_MARGIN;
            painter->setPlacingMode(1, 1);
        }
    } catch (...) {
    }
}

bool ODragDropMapViewState::onRelease(const Point<int>& p, int32_t key)
{
    IGMapView* view = getMapView();
    if (key == platform::keys::MouseLeft) {
        GameSession* session = view->getPainter()->gameSession;
        if (!session || session->selection.empty())
            return IGMapViewState::onRelease(p, key);
        beginSelect(p);
        for (int32_t& v : view->getPainter()->selectionRect)
            v = 0;
        const Point<int> cell = cellUnderMouse(view);
        UndoAction record;
        // Only the first object of the selection moves; clearSelection below drops the rest with
        // it, even when the move fails.
        record.objectId = *session->selection.begin();
        record.x = cell.x;
        record.y = cell.y;
        ObjectDragDropTool(true).apply(record);
        session->clearSelection();
        return false;
    }
    if (key == platform::keys::MouseRight) {
        if (!currentEnvironment)
            return false;
        // Deletes this state when a state lies below it.
        view->popMapViewState();
        return true;
    }
    return IGMapViewState::onRelease(p, key);
}

void startObjectDragDrop()
{
    startMapViewTool([](IGMapView* view) -> IGMapViewState* { return new (std::nothrow) ODragDropMapViewState(view); });
}
