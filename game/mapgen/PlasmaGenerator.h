// The older height-field map generator: midpoint displacement over a seeded
// random sequence, classified into terrain by a split tree over 0..255.
#pragma once

#include <cstdint>

class MapMgr;

struct PlasmaMapParams {
    int32_t roughness;
    int32_t amplitude;
    int32_t seed;
    int32_t water;
    int32_t desert;
    int32_t grass;
    int32_t swamp;
};

// Fills width x height words (row stride 256) with heights 0..255.
void generatePlasma(uint32_t* output, uint32_t width, uint32_t height, uint32_t seed, float roughness, float amplitude);

// Writes terrain words (height in bits 0-7, type from the table, offset above
// the water level in bits 16 and up) for width x height cells of the output.
void generateMap(uint32_t* output, uint32_t width, uint32_t height, const PlasmaMapParams& params, const MapMgr* terrainTypes);
