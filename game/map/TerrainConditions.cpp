/*
 * Holds each of the sixteen terrain types' condition bits, starting as zero.
 */
#include "game/map/TerrainConditions.h"

uint32_t terrainTypeConditions[16] = {};
