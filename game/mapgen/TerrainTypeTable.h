// Checks and summaries of the terrain type table that the map generators
// divide by and search through.
#pragma once

#include <cstdint>

class MapMgr;

constexpr int TERRAIN_CLASS_COUNT = 4;
constexpr uint8_t NO_TERRAIN_CLASS = 255;

// The class of each type slot (255 for an empty slot), the lowest type of
// each class and the number of types of each class.
void getGroupInfo(const MapMgr& mapMgr, uint8_t classOfType[16], uint8_t lowestType[4], uint8_t typeCount[4]);

// True when the generators can work on the table: the present types form one
// run from slot 0, each with at least one variant, their classes never fall
// and each of the four classes has a type. Otherwise logs why and gives false.
bool validateTerrainTypes(const MapMgr& mapMgr);
