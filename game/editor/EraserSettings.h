// The eraser tool's panel and its two process-wide choices, which the
// eraser's map view state reads.
#pragma once

#include "game/ui/Point.h"

#include <cstdint>

// 0 every object, 1 the animal player's, 2 persons, 3 buildings; -1 nothing.
extern int32_t eraserMode;
// The erased square in map cells.
extern Point<int> eraserSize;
