// Whole-map terrain builders of the map generator: a map of one terrain
// class, and the tile choosers they share. The generated landscape is
// EIGMap::doPlasmaMap.
#pragma once

#include <cstdint>

class MapStore;

// Every cell of the current map a random 1 x 1 tile of the class's run of
// types at height 0, then resources and animals at the given density.
void doEmptyMap(uint8_t terrainClass, int32_t density);
// Every cell a random 1 x 1 tile of its own type; height and top bits stay.
void anyTileMap(MapStore& map);
// type * 256 + tile of a random 1 x 1 plain tile of the type; tile 0 (with a
// log line) when the type has none.
uint32_t any1x1TileFromType(MapStore& map, uint32_t type);

// Redraws and presents the screen at once, for work that holds the main loop.
void presentFrameNow();
