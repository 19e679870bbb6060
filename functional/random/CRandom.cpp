/*
 * Steps a per-thread state with the old C runtime formula and returns bits 16 to 30.
 */
#include "functional/random/CRandom.h"

namespace {
thread_local uint32_t randomState = 1;
}

void crtSrand(uint32_t seed) { randomState = seed; }

int crtRand()
{
    randomState = randomState * 214013u + 2531011u;
    return int((randomState >> 16) & 0x7FFF);
}
