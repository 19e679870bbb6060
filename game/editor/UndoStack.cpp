/*
 * Keeps a registry from undo kind to replay function, a single lazily made UndoStack, and the free
 * functions the editor calls to record, undo and discard edits. Slots are counted from 1: push
 * never writes slot 0, and count_ is the index of the newest record. pop clears the slot before
 * replaying, so a failed replay still drops the record and shows a status bar notice. Recording
 * and undoing refresh the editor environment; trashAllUndoActions does not.
 */
#include "game/editor/UndoStack.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/EditorStatusBar.h"

#include <map>

namespace {

std::map<int32_t, UndoKind>& undoKinds()
{
    // Built on first use: the tools register from their own files' statics,
    // which start in no set order.
    static std::map<int32_t, UndoKind> kinds;
    return kinds;
}

} // namespace

void registerUndoReplay(int32_t kind, UndoKind entry)
{
    // Registering a kind again replaces the earlier entry.
    undoKinds()[kind] = entry;
}

UndoKind findUndoKind(int32_t kind)
{
    const auto found = undoKinds().find(kind);
    return found == undoKinds().end() ? UndoKind{} : found->second;
}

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
    // The pre-increment keeps slot 0 unused: the first push writes slot 1 and makes the count 1,
    // and a push at count 65535 is dropped.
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
    // Copied before the slot is cleared, because the replay runs after the slot is emptied.
    const UndoAction action = slots_[count_];
    slots_[count_--].kind = 0;
    const UndoReplay replay = findUndoKind(action.kind).replay;
    if (replay && replay(action))
        return;
    logPrintf("\nCOULDNT UNDO THE ACTION\n");
    if (editorEnvironment && editorEnvironment->statusBar)
        editorEnvironment->statusBar->showNotice();
}

UndoStack& undoStack()
{
    // Allocated once and never deleted, so it is there during static destruction too.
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
    // Each pop lowers the count even when the replay fails, so this loop always ends.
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
