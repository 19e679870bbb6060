/*
 * Storage for the eraser's shared choices, starting at every object over one cell.
 */
#include "game/editor/EraserSettings.h"

int32_t eraserMode = 0;
Point<int> eraserSize{1, 1};
