// The allocator behind the program's own objects and large buffers: every
// block records its owner, source file and line and carries guard bytes, and
// _memory_shutdown reports what is still alive.
#pragma once

#include <cstddef>
#include <cstdint>

#include "functional/framework/Trace.h"

// Each returns null when the block cannot be had; the caller throws
// NoMoreMemoryException (trackedAllocate below does both).
void* _allocate(uint32_t size);
void* _allocate(uint32_t size, const char* owner);
void* _allocate(uint32_t size, const char* file, int line);
void* _allocate(uint32_t size, const char* owner, const char* file, int line);
// Null does nothing; an address that is not a live block is reported and left alone.
void _deallocate(void* data);
void _memory_shutdown();
void initTrackedHeap();

// Where an allocation comes from: owner text ("Class::method Type"), source file, line.
struct TrackedAllocation {
    const char* owner;
    const char* file;
    int line;
};
#define TRACKED(owner) TrackedAllocation{(owner), __FILE__, __LINE__}

// _allocate with the size checked and the null result turned into
// NoMoreMemoryException; count * elementSize is checked for overflow.
void* trackedAllocate(std::size_t size, const char* owner, const char* file, int line);
void* trackedAllocateArray(std::size_t count, std::size_t elementSize, const char* owner, const char* file, int line);

// Base of the program's own classes, so that `new` and `delete` use the
// tracked heap:
//   class MapStore : public TrackedObject { ... };
//   auto* store = new (TRACKED("GameSession::GameSession MapStore")) MapStore(...);
//   delete store;   // through any base with a virtual destructor
// A plain `new MapStore` also works and makes an unowned block.
class TrackedObject {
public:
    static void* operator new(std::size_t size) { return trackedAllocate(size, nullptr, nullptr, 0); }
    static void* operator new[](std::size_t size) { return trackedAllocate(size, nullptr, nullptr, 0); }
    static void* operator new(std::size_t size, const TrackedAllocation& at)
    {
        return trackedAllocate(size, at.owner, at.file, at.line);
    }
    static void* operator new[](std::size_t size, const TrackedAllocation& at)
    {
        return trackedAllocate(size, at.owner, at.file, at.line);
    }
    static void operator delete(void* data) noexcept { _deallocate(data); }
    static void operator delete[](void* data) noexcept { _deallocate(data); }
    // Used when a constructor throws after a placement allocation.
    static void operator delete(void* data, const TrackedAllocation&) noexcept { _deallocate(data); }
    static void operator delete[](void* data, const TrackedAllocation&) noexcept { _deallocate(data); }
};
