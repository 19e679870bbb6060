// Terrain types and their tiles, and the feature tiles, read from the main
// data archive ("zk3.mti", "zk3.fti"); names the tile images and fills the
// terrain type condition table that the map code and placement rules read.
#pragma once

#include "functional/render/SurfaceDesc.h"

#include <cstdint>

class DataCache;

class MapMgr {
public:
    static constexpr int TerrainTypeCount = 16;
    static constexpr int TileClassCount = 32;
    static constexpr int FeatureTypeCount = 16;
    static constexpr int TileTableSize = 1024;

    struct TerrainType {
        uint32_t tileCount = 0;     // all tile records; 0 marks an empty slot
        uint32_t baseTileCount = 0; // records whose class word is 0
        uint32_t classValue = 0;    // 0 water, 1 desert, 2 grass, 3 swamp
        char name[64] = {};
        uint32_t classStart[TileClassCount] = {};
        uint32_t classCount[TileClassCount] = {};

        bool present() const { return tileCount != 0; }
        // The tiles of tile class 0: the variants a cell of this type can show.
        uint32_t variantCount() const { return classCount[0]; }
    };

    explicit MapMgr(DataCache* cache);

    void loadGroups();
    uint32_t loadTileImage(SurfaceDesc* out, uint32_t type, uint32_t tileIndex, uint32_t tileClass);
    void getTileSize(uint32_t* width, uint32_t* height, uint32_t type, uint32_t tileIndex) const;
    uint32_t getFeatureTile(uint32_t featureType, uint32_t index) const;

    DataCache* dataCache;
    TerrainType terrainTypes[TerrainTypeCount];
    uint32_t featureCounts[FeatureTypeCount] = {};
    uint32_t featureBases[FeatureTypeCount] = {};
    uint32_t tileValues[TileTableSize] = {};
    uint32_t tileClassWords[TileTableSize] = {};

private:
    void loadTerrainTypes(uint32_t* workValues, uint32_t* workClassWords, uint32_t& nextTile);
    void loadFeatureTiles(uint32_t* workValues, uint32_t& nextTile);
    void fillTerrainTypeConditions() const;
};

// The image name of a tile: the hex digit of (type + 1) & 15, a point, the
// two hex digits of the tile value's low byte ("1.1a").
void makeTileImageName(char out[8], uint32_t type, uint32_t tileValue);
