/*
 * Keeps the one global arena: create takes a fresh zeroed block and points next at its start,
 * append hands out word-sized runs from next until seal, and seal asks the system to protect the
 * whole block. The calls run create, appends, then seal; release may come at any point and leaves
 * a default, empty arena.
 */
#include "game/gfx/ReadOnlyArena.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "platform/VirtualMemory.h"

ReadOnlyArena readOnlyArena;

void createReadOnlyArena()
{
    TraceScope scope("createReadOnlyArena");
    // The earlier block is given back before the new one is taken, so at most one arena exists.
    releaseReadOnlyArena();
    auto* block = static_cast<uint8_t*>(platform::allocateZeroedBlock(READ_ONLY_ARENA_SIZE));
    if (!block)
        throw NoMoreMemoryException{};
    readOnlyArena = ReadOnlyArena{block, block + READ_ONLY_ARENA_SIZE, block, false};
}

void sealReadOnlyArena()
{
    if (!readOnlyArena.begin || readOnlyArena.sealed)
        return;
    if (!platform::protectBlockReadOnly(readOnlyArena.begin, READ_ONLY_ARENA_SIZE))
        logPrintf("3000 .gfxmgr: The animation arena could not be made read-only.\n");
    // Sealed for our own appends even when the system refused the protection.
    readOnlyArena.sealed = true;
}

void releaseReadOnlyArena()
{
    platform::freeZeroedBlock(readOnlyArena.begin, READ_ONLY_ARENA_SIZE);
    readOnlyArena = ReadOnlyArena{};
}

uint32_t* appendToReadOnlyArena(size_t words)
{
    if (!readOnlyArena.begin || readOnlyArena.sealed)
        return nullptr;
    // Room is compared in whole words, which keeps the byte arithmetic from overflowing; e.g. 10
    // free bytes fit 2 words.
    if (words > size_t(readOnlyArena.end - readOnlyArena.next) / sizeof(uint32_t))
        return nullptr;
    auto* at = reinterpret_cast<uint32_t*>(readOnlyArena.next);
    readOnlyArena.next += words * sizeof(uint32_t);
    return at;
}
