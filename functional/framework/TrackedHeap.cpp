#include "functional/framework/TrackedHeap.h"

#include <cstdlib>

void* _allocate(uint32_t size) { return std::malloc(size ? size : 1); }
void* _allocate(uint32_t size, const char*) { return _allocate(size); }
void* _allocate(uint32_t size, const char*, const char*, int) { return _allocate(size); }
void* _allocate(uint32_t size, const char*, int) { return _allocate(size); }
void _deallocate(void* data) { std::free(data); }
void _memory_shutdown() {}
void initTrackedHeap() {}
