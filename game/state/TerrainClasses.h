// How the editor reads the terrain type table: the class of a type, the run
// of types that share a class, the variants within it and the tile entries.
#pragma once

#include <cstdint>

class MapMgr;

// 0 water, 1 desert, 2 grass, 3 swamp; -1 for an undefined type.
int32_t terrainClassOf(const MapMgr& mgr, uint32_t type);
// The lowest type below `limit` of the class, or -1.
int32_t firstTypeOfClass(const MapMgr& mgr, int32_t terrainClass, int32_t limit);
// The number of consecutive types from `first` on that share its class.
int32_t classRunLength(const MapMgr& mgr, int32_t first);
// Counted from the type down to type 1 while the class holds (type 0 counts 0).
int32_t variantWithinClass(const MapMgr& mgr, uint32_t type, int32_t terrainClass);
// Variant v >= 1 is type first + v - 1, variant 0 a random type of the run;
// -1 when the class has no type or the variant lies beyond the table.
int32_t pickTerrainType(const MapMgr& mgr, int32_t terrainClass, int32_t variant, int32_t limit);
uint32_t tileCountOf(const MapMgr& mgr, uint32_t type);
// The tile entry's class word: zero upper half for the first cell of a tile.
uint32_t tileEntry(const MapMgr& mgr, uint32_t type, uint32_t index);
bool isStartingTile(const MapMgr& mgr, uint32_t type, uint32_t index);
bool hasStartingTile(const MapMgr& mgr, uint32_t type);
