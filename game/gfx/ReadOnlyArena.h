// The one block that holds the animation programs of every graphics group:
// filled by bumping a pointer while the database is bound, then sealed
// read-only so that a stray write to a program faults at once.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t READ_ONLY_ARENA_SIZE = 1048576;

struct ReadOnlyArena {
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    uint8_t* next = nullptr;  // the next free byte
    bool sealed = false;
};

extern ReadOnlyArena readOnlyArena;

// Replaces an earlier arena (whose groups must be gone); throws
// NoMoreMemoryException when the system refuses the memory.
void createReadOnlyArena();
void sealReadOnlyArena();
// Gives the memory back; nothing when there is no arena.
void releaseReadOnlyArena();
// Room for words 32-bit words at the bump pointer; null when there is no
// arena, it is sealed, or it lacks the room.
uint32_t* appendToReadOnlyArena(size_t words);
