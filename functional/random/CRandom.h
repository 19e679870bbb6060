// The old C runtime's pseudo-random generator (state * 214013 + 2531011,
// values 0..32767), one state per thread. Maps and unit names are reproduced
// from their seeds, so every caller must draw from this generator and never
// from the platform's rand().
#pragma once

#include <cstdint>

constexpr int CRANDOM_MAX = 0x7FFF;

// Sets the calling thread's state; a thread that never seeded starts at 1.
void crtSrand(uint32_t seed);
// The next value of the calling thread's sequence, 0..32767.
int crtRand();
