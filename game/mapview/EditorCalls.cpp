/*
 * Routes each editor call through two tables: a non-null entry in editorCalls wins, else the entry
 * registered by setEditorOwnCalls is used, else the wrapper returns null, 0 or a 1 by 1 eraser, or
 * does nothing.
 */
#include "game/mapview/EditorCalls.h"

#include "game/session/GameSession.h"

// The replacement table; entries left null fall through to the editor's own.
EditorCalls editorCalls;

namespace {

EditorCalls ownCalls;

// The test's replacement if there is one, else the editor's own call.
template <typename Call>
Call pick(Call EditorCalls::*entry)
{
    // Chosen per entry, so one call can be replaced while the others stay the editor's.
    return editorCalls.*entry ? editorCalls.*entry : ownCalls.*entry;
}

} // namespace

void setEditorOwnCalls(const EditorCalls& calls)
{
    ownCalls = calls;
}

GameSession* editorSession()
{
    auto call = pick(&EditorCalls::session);
    return call ? call() : nullptr;
}

IGMapView* editorMapView()
{
    auto call = pick(&EditorCalls::mapView);
    return call ? call() : nullptr;
}

void editorCloseUnitDialog()
{
    if (auto call = pick(&EditorCalls::closeUnitDialog))
        call();
}

void editorRemoveUnit(ObjectId id)
{
    if (auto call = pick(&EditorCalls::removeUnit))
        call(id);
    else if (GameSession* session = editorSession())
        session->destroyUnit(id, 1);
}

void editorNewUndoAction(const UndoAction& record)
{
    if (auto call = pick(&EditorCalls::newUndoAction))
        call(record);
}

void editorRefresh(bool panelsToo)
{
    if (auto call = pick(&EditorCalls::refreshEditorEnvironment))
        call(panelsToo);
}

int32_t editorEraserFilter()
{
    auto call = pick(&EditorCalls::eraserFilter);
    return call ? call() : 0;
}

Point<int> editorEraserSize()
{
    auto call = pick(&EditorCalls::eraserSize);
    return call ? call() : Point<int>{1, 1};
}
