// The editor's one undo stack of object edits: moves, placements and
// erasures, each held as a fixed-size record of how to take it back. It is a
// process-wide object that outlives every editor frame and every map.
#pragma once

#include <cstdint>

// One object edit, and the parameter block the map's move and erase tools take
// to make or take it back.
struct UndoAction {
    int32_t kind = 0; // 0 an empty slot, else one of the UNDO_ kinds below
    int32_t x = 0;
    int32_t y = 0;
    uint32_t typeId = 0;
    uint32_t objectId = 0;
    int32_t areaWidth = 0;
    int32_t areaHeight = 0;
    uint8_t player = 0;
    int32_t eraseMode = 0; // 0 every object, 1 player 2, 2 units, 3 buildings, 4 player 3
};

constexpr int32_t UNDO_MOVED_OBJECT = 1;
constexpr int32_t UNDO_PLACED_OBJECT = 2;
constexpr int32_t UNDO_ERASED_UNIT = 3;

// Takes a record back; false when it cannot.
using UndoReplay = bool (*)(const UndoAction& action);

// What the tool that records a kind registers for it: the replay and the
// text id the tool bar describes the record with.
struct UndoKind {
    UndoReplay replay = nullptr;
    unsigned description = 0;
};

// Each tool registers its kinds from the file that writes their records, so
// that a program able to record a kind can also take it back.
void registerUndoReplay(int32_t kind, UndoKind entry);
// The registered entry; an empty one for a kind nobody registered.
UndoKind findUndoKind(int32_t kind);

// Registers a kind while the program starts.
struct UndoReplayRegistration {
    UndoReplayRegistration(int32_t kind, UndoKind entry) { registerUndoReplay(kind, entry); }
};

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
