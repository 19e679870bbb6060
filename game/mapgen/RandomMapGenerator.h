// The random map generator's passes over a map store. MapStore::generateMap
// runs them in order; they are separate so that each can be checked alone.
#pragma once

#include <cstdint>
#include <vector>

class MapStore;

constexpr int HEIGHT_STAMP_SIZE = 128;
constexpr uint32_t HEIGHT_STAMP_BYTES = HEIGHT_STAMP_SIZE * HEIGHT_STAMP_SIZE * 4;
constexpr int MAX_HEIGHT_STAMPS = 100;
constexpr int HEIGHT_INDEX_COUNT = 1024;

// One 128 x 128 stamp: per pixel three colour bytes and a height weight.
using HeightStamp = std::vector<uint8_t>;

// "bump_01.tga.raw", "bump_02.tga.raw", ... through the mount list, until the
// first that does not open.
std::vector<HeightStamp> loadHeightStamps();

// Adds the stamps at random places (counts[i] times stamp i) into the height
// field and their colours into bytes 0-2 of the terrain words; returns the
// highest height reached.
float stampHeights(MapStore& map, float* heights, const std::vector<HeightStamp>& stamps, const uint8_t counts[MAX_HEIGHT_STAMPS]);

struct SplitLevels {
    uint32_t water;
    uint32_t desert;
    uint32_t grass;
};

// Height index of a cell, 0..1023, for the scale that maps the maximum to 1023.
float heightScale(float maximum);
uint32_t heightIndex(const float* heights, uint32_t cell, float scale);

// The three height levels that split the map's cells in the ratio of the weights.
SplitLevels computeSplitLevels(const MapStore& map, const float* heights, float scale, int32_t water, int32_t desert,
                               int32_t grass, int32_t swamp);

// Gives every cell the lowest type of its class (by colour, else by height
// level) and its height index / 4.
void classifyCells(MapStore& map, const float* heights, float scale, const SplitLevels& levels);

// Cells whose eight neighbours share their class take a later type of that
// class and another variant.
void varyInterior(MapStore& map);

void generateRandom(MapStore& map);
void validateMapNeighbors(MapStore& map);
// One pair step of the neighbour pass; true when a cell changed.
bool adjustNeighborhood(MapStore& map, uint32_t cellA, uint32_t cellB, uint32_t typeA, uint32_t typeB,
                        const uint8_t classOfType[16]);
