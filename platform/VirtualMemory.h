// Large zeroed blocks straight from the system, for stores that manage their
// own pages.
#pragma once

#include <cstddef>

namespace platform {

// Committed, readable, writable and zeroed; null when the system refuses.
void* allocateZeroedBlock(std::size_t bytes);
// Gives back a block of allocateZeroedBlock with the same size.
void freeZeroedBlock(void* block, std::size_t bytes);
// Makes a whole block of allocateZeroedBlock read-only, so that a stray write
// faults at once; false when the system refuses.
bool protectBlockReadOnly(void* block, std::size_t bytes);

} // namespace platform
