/*
 * Summarises and checks the terrain type table of a MapMgr. getGroupInfo maps each type slot to
 * its class and records, per class, how many types it has and its lowest slot.
 * validateTerrainTypes rejects a table with a gap among the present slots, a type without
 * variants, a class out of range or lower than the one before it, or a class with no type, and
 * logs the reason.
 */
#include "game/mapgen/TerrainTypeTable.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "game/gfx/MapMgr.h"

void getGroupInfo(const MapMgr& mapMgr, uint8_t classOfType[16], uint8_t lowestType[4], uint8_t typeCount[4])
{
    TraceScope scope("getGroupInfo");
    for (int c = 0; c < TERRAIN_CLASS_COUNT; ++c) {
        // 255 stays when no slot has this class, so callers must check typeCount before using
        // lowestType.
        lowestType[c] = 255;
        typeCount[c] = 0;
    }
    for (int slot = 0; slot < MapMgr::TerrainTypeCount; ++slot) {
        const MapMgr::TerrainType& type = mapMgr.terrainTypes[slot];
        // Empty slots and slots with an out-of-range class are counted in no class.
        if (!type.present() || type.classValue >= uint32_t(TERRAIN_CLASS_COUNT)) {
            classOfType[slot] = NO_TERRAIN_CLASS;
            continue;
        }
        uint32_t c = type.classValue;
        classOfType[slot] = uint8_t(c);
        typeCount[c]++;
        if (slot < lowestType[c])
            lowestType[c] = uint8_t(slot);
    }
}

bool validateTerrainTypes(const MapMgr& mapMgr)
{
    // presentRun is the length of the run of present slots starting at slot 0; any present slot
    // after it means there is a gap.
    int presentRun = 0;
    while (presentRun < MapMgr::TerrainTypeCount && mapMgr.terrainTypes[presentRun].present())
        ++presentRun;
    for (int slot = presentRun; slot < MapMgr::TerrainTypeCount; ++slot) {
        if (mapMgr.terrainTypes[slot].present()) {
            logPrintf("4000 .mapdraw: Error: terrain type %d follows an empty slot; the map is left unchanged.\n", slot);
            return false;
        }
    }
    bool classSeen[TERRAIN_CLASS_COUNT] = {};
    uint32_t previousClass = 0;
    for (int slot = 0; slot < presentRun; ++slot) {
        const MapMgr::TerrainType& type = mapMgr.terrainTypes[slot];
        if (type.variantCount() == 0) {
            logPrintf("4000 .mapdraw: Error: terrain type %d has no variants; the map is left unchanged.\n", slot);
            return false;
        }
        // Classes may repeat but never fall, so each class's types form one block of slots. For
        // example, classes 0, 0, 1, 3 pass this test but fail the check for class 2 below.
        if (type.classValue >= uint32_t(TERRAIN_CLASS_COUNT) || type.classValue < previousClass) {
            logPrintf("4000 .mapdraw: Error: terrain type %d is out of class order; the map is left unchanged.\n", slot);
            return false;
        }
        previousClass = type.classValue;
        classSeen[type.classValue] = true;
    }
    for (int c = 0; c < TERRAIN_CLASS_COUNT; ++c) {
        if (!classSeen[c]) {
            logPrintf("4000 .mapdraw: Error: terrain class %d has no type; the map is left unchanged.\n", c);
            return false;
        }
    }
    return true;
}
