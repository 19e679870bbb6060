/*
 * Answers questions about MapMgr's terrain type table. Any type outside the table or not present
 * counts as class -1 with no tiles, so callers can pass unchecked numbers. pickTerrainType builds
 * on firstTypeOfClass and classRunLength, and the tile queries read each type's range within
 * tileClassWords.
 */
#include "game/state/TerrainClasses.h"

#include "functional/random/CRandom.h"
#include "game/gfx/MapMgr.h"

int32_t terrainClassOf(const MapMgr& mgr, uint32_t type)
{
    if (type >= uint32_t(MapMgr::TerrainTypeCount) || !mgr.terrainTypes[type].present())
        return -1;
    return int32_t(mgr.terrainTypes[type].classValue);
}

int32_t firstTypeOfClass(const MapMgr& mgr, int32_t terrainClass, int32_t limit)
{
    if (terrainClass < 0)
        return -1;
    for (int32_t t = 0; t < limit && t < MapMgr::TerrainTypeCount; ++t)
        if (terrainClassOf(mgr, uint32_t(t)) == terrainClass)
            return t;
    return -1;
}

int32_t classRunLength(const MapMgr& mgr, int32_t first)
{
    if (first < 0)
        return 0;
    const int32_t cls = terrainClassOf(mgr, uint32_t(first));
    int32_t n = 0;
    // Stops at the first type of another class or at the table's end. first itself always matches
    // its own class, so the result is at least 1.
    while (first + n < MapMgr::TerrainTypeCount && terrainClassOf(mgr, uint32_t(first + n)) == cls)
        ++n;
    return n;
}

int32_t variantWithinClass(const MapMgr& mgr, uint32_t type, int32_t terrainClass)
{
    int32_t n = 0;
    // Example: with types 3, 4 and 5 of class 2 and type 2 of another class, type 5 gives 3. The
    // loop stops before type 0.
    for (int32_t t = int32_t(type); t >= 1 && terrainClassOf(mgr, uint32_t(t)) == terrainClass; --t)
        ++n;
    return n;
}

int32_t pickTerrainType(const MapMgr& mgr, int32_t terrainClass, int32_t variant, int32_t limit)
{
    const int32_t first = firstTypeOfClass(mgr, terrainClass, limit);
    if (first < 0 || variant < 0)
        return -1;
    // With first 4, variant 2 gives type 5, while variant 0 gives 4 plus a random remainder below
    // the run length.
    const int32_t type = variant != 0 ? first + variant - 1 : first + crtRand() % classRunLength(mgr, first);
    if (type >= MapMgr::TerrainTypeCount || tileCountOf(mgr, uint32_t(type)) == 0)
        return -1;
    return type;
}

uint32_t tileCountOf(const MapMgr& mgr, uint32_t type)
{
    if (type >= uint32_t(MapMgr::TerrainTypeCount) || !mgr.terrainTypes[type].present())
        return 0;
    return mgr.terrainTypes[type].classCount[0];
}

uint32_t tileEntry(const MapMgr& mgr, uint32_t type, uint32_t index)
{
    if (index >= tileCountOf(mgr, type))
        return 0;
    const uint32_t at = mgr.terrainTypes[type].classStart[0] + index;
    // An index whose position falls past the tile table reads as 0.
    return at < uint32_t(MapMgr::TileTableSize) ? mgr.tileClassWords[at] : 0;
}

bool isStartingTile(const MapMgr& mgr, uint32_t type, uint32_t index)
{
    return index < tileCountOf(mgr, type) && (tileEntry(mgr, type, index) & 0xFFFF0000u) == 0;
}

bool hasStartingTile(const MapMgr& mgr, uint32_t type)
{
    for (uint32_t i = 0; i < tileCountOf(mgr, type); ++i)
        if (isStartingTile(mgr, type, i))
            return true;
    return false;
}
