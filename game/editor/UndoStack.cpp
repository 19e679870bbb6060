#include "game/editor/UndoStack.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "game/editor/EditorDocument.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/EditorMapTools.h"
#include "game/editor/EditorStatusBar.h"
#include "game/mapview/EditorCalls.h"
#include "game/session/GameSession.h"
#include "game/session/RecordFields.h"
#include "game/state/InGameState.h"

namespace {

// A map document cannot hold the persons, buildings, inventions and the
// classes 8 and 9 that an erasure removed.
bool refusedInMap(uint8_t objectClass)
{
    return objectClass == 1 || objectClass == 2 || objectClass == 4 || objectClass == 8 || objectClass == 9;
}

bool recreate(const UndoAction& action)
{
    GameSession* session = editorSession();
    if (!session || !session->database)
        return false;
    const RecordHandle properties = session->findUnitTypeRecord(uint16_t(action.typeId));
    if (!properties)
        return false;
    const void* data = session->getRecordData(properties);
    const uint8_t objectClass = readField(data, Fields::UnitProperties::UnitClass);
    const uint16_t forbidden = readField(data, Fields::UnitProperties::ForbiddenMask);
    const std::string name = readText(data, Fields::UnitProperties::Name);
    if (editorDocumentKind(currentEditorState()) == MapDocument && refusedInMap(objectClass))
        return false;
    const uint32_t flags = objectClass == Fields::UnitClasses::Building ? 1 : 0;
    const MapStore& map = session->mapStore;
    if (uint32_t(action.x) >= map.getWidth() || uint32_t(action.y) >= map.getHeight())
        return false;
    if (map.getCellFlagWord({action.x, action.y}) & forbidden)
        return false;
    const RecordHandle entry = session->findByNameIndex(name.c_str());
    if (!entry)
        return false;
    return session->newUnit(PlayerId(action.player), entry, Point<int>{action.x, action.y}, flags, 0) != 0;
}

} // namespace

UndoStack::UndoStack()
{
    TraceScope scope("UndoStack::UndoStack");
    clear();
}

void UndoStack::clear()
{
    TraceScope scope("UndoStack::clear");
    for (UndoAction& slot : slots_)
        slot.kind = 0;
    count_ = 0;
}

void UndoStack::push(const UndoAction& action)
{
    TraceScope scope("UndoStack::push");
    if (count_ < Capacity)
        slots_[++count_] = action;
}

void UndoStack::trash()
{
    TraceScope scope("UndoStack::trash");
    if (count_ <= 0) {
        count_ = 0;
        return;
    }
    slots_[count_--].kind = 0;
}

void UndoStack::pop()
{
    TraceScope scope("UndoStack::pop");
    if (count_ <= 0) {
        count_ = 0;
        return;
    }
    const UndoAction action = slots_[count_];
    slots_[count_--].kind = 0;
    if (undo(action))
        return;
    logPrintf("\nCOULDNT UNDO THE ACTION\n");
    if (editorEnvironment && editorEnvironment->statusBar)
        editorEnvironment->statusBar->showNotice();
}

bool UndoStack::undo(UndoAction action)
{
    switch (action.kind) {
    case UNDO_MOVED_OBJECT:
        return replayMove(action);
    case UNDO_PLACED_OBJECT:
        action.eraseMode = 0;
        return replayErase(action);
    case UNDO_ERASED_UNIT:
        return recreate(action);
    default:
        return false;
    }
}

UndoStack& undoStack()
{
    static UndoStack* stack = new UndoStack;
    return *stack;
}

void newUndoAction(UndoAction action)
{
    TraceScope scope("newUndoAction");
    undoStack().push(action);
    refreshEditorEnvironment(false);
}

void undoLastAction()
{
    TraceScope scope("undoLastAction");
    undoStack().pop();
    refreshEditorEnvironment(true);
    logPrintf("undo size: %d\n", getUndoStackSize());
}

void undoAll()
{
    TraceScope scope("undoAll");
    while (undoStack().count() != 0)
        undoStack().pop();
    refreshEditorEnvironment(true);
}

void trashLastUndoAction()
{
    TraceScope scope("trashLastUndoAction");
    undoStack().trash();
    refreshEditorEnvironment(true);
}

void trashAllUndoActions()
{
    TraceScope scope("trashAllUndoActions");
    while (undoStack().count() != 0)
        undoStack().trash();
}

int getUndoStackSize()
{
    TraceScope scope("getUndoStackSize");
    return undoStack().count();
}
