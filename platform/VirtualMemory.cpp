#include "platform/VirtualMemory.h"

#include <sys/mman.h>

namespace platform {

void* allocateZeroedBlock(std::size_t bytes) {
    if (bytes == 0)
        return nullptr;
    // Populated at once: one call instead of a fault for every page touched.
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

void freeZeroedBlock(void* block, std::size_t bytes) {
    if (block)
        munmap(block, bytes);
}

bool protectBlockReadOnly(void* block, std::size_t bytes) {
    return block && mprotect(block, bytes, PROT_READ) == 0;
}

} // namespace platform
