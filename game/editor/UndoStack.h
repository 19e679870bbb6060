// The editor's one undo stack of object edits: moves, placements and
// erasures, each held as a fixed-size record of how to take it back. It is a
// process-wide object that outlives every editor frame and every map.
#pragma once

#include "game/mapview/EditorCalls.h"

#include <cstdint>

// The record is the parameter block of the map's move and erase tools.
using UndoAction = ObjectToolRecord;

class UndoStack {
public:
    static constexpr int32_t Capacity = 65535;

    UndoStack();
    virtual ~UndoStack() = default;
    UndoStack(const UndoStack&) = delete;
    UndoStack& operator=(const UndoStack&) = delete;

    void clear();
    // A full stack stores nothing and says nothing.
    void push(const UndoAction& action);
    // Takes back the newest record and drops it, also when it cannot be taken back.
    virtual void pop();
    void trash();
    UndoAction top() const { return slots_[count_]; }
    int32_t count() const { return count_; }
    const UndoAction& slot(int32_t index) const { return slots_[index]; }

private:
    bool undo(UndoAction action);

    UndoAction slots_[Capacity + 1];
    int32_t count_ = 0;
};

UndoStack& undoStack();

void newUndoAction(UndoAction action);
void undoLastAction();
void undoAll();
void trashLastUndoAction();
void trashAllUndoActions();
int getUndoStackSize();
