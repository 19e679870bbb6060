// The allocator behind the program's own objects and large buffers: every
// block records its owner, source file and line and carries guard bytes, and
// _memory_shutdown reports what is still alive.
#pragma once

#include <cstdint>

void* _allocate(uint32_t size);
void* _allocate(uint32_t size, const char* owner);
void* _allocate(uint32_t size, const char* file, int line);
void* _allocate(uint32_t size, const char* owner, const char* file, int line);
void _deallocate(void* data);
void _memory_shutdown();
void initTrackedHeap();
