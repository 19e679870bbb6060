/*
 * Loads terrain types and their tiles from the 'terr' entry "zk3.mti", then feature tiles from the
 * 'feat' entry "zk3.fti", into one shared tile table. A single cursor, nextTile, advances through
 * both loads. Tiles are first gathered per class or per feature in scratch tables, then flushed
 * into contiguous runs whose start and count are recorded. loadGroups must run first; the tile
 * image, size and feature lookups then read those runs.
 */
#include "game/gfx/MapMgr.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/framework/TrackedHeap.h"
#include "functional/fs/LittleEndian.h"
#include "functional/render/DataCache.h"
#include "game/map/TerrainConditions.h"
#include "zk3archive/Archive.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t TERR_TAG = makeArchiveTag('t', 'e', 'r', 'r');
constexpr uint32_t FEAT_TAG = makeArchiveTag('f', 'e', 'a', 't');
constexpr uint32_t VALID_FEATURE_BLOCK = 0x2010;
constexpr uint32_t CLASS_ZERO_ROOM = 512;
constexpr uint32_t OTHER_CLASS_ROOM = 16;
constexpr uint32_t FEATURE_ROOM = 32;
constexpr uint32_t TYPE_RECORD_SIZE = 68;
constexpr uint32_t TILE_RECORD_SIZE = 12;
constexpr uint32_t FEATURE_RECORD_SIZE = 12;
// Condition bits by terrain class: water, desert, grass, swamp.
constexpr uint32_t CLASS_CONDITIONS[4] = {TerrainCondition::Water, 0x00002200, 0x00010200, 0x00004200};

// Reads exactly size bytes or reports the entry as ended.
bool readExactly(ArchiveEntry* entry, void* buffer, uint32_t size)
{
    uint32_t got = 0;
    entry->read(size, buffer, &got);
    return got == size;
}

bool readWord(ArchiveEntry* entry, uint32_t* word)
{
    uint8_t bytes[4];
    if (!readExactly(entry, bytes, 4))
        return false;
    *word = readLE32(bytes, 0);
    return true;
}

// Class 0 has the first 512 scratch words, and class k>0 starts at 512+16k. For example, class 3
// uses words 560-575.
uint32_t workPosition(uint32_t tileClass) { return tileClass == 0 ? 0 : CLASS_ZERO_ROOM + OTHER_CLASS_ROOM * tileClass; }
uint32_t classRoom(uint32_t tileClass) { return tileClass == 0 ? CLASS_ZERO_ROOM : OTHER_CLASS_ROOM; }

ArchiveEntry* openEntry(DataCache* cache, uint32_t tag, const char* name)
{
    Archive* archive = cache ? cache->getArchive() : nullptr;
    ArchiveEntry* entry = nullptr;
    if (!archive || !archive->openEntry(tag, name, &entry))
        return nullptr;
    return entry;
}

uint32_t* allocateWorkTable()
{
    return static_cast<uint32_t*>(
        trackedAllocateArray(MapMgr::TileTableSize, sizeof(uint32_t), "MapMgr::loadGroups. unsigned[32*32]", __FILE__, __LINE__));
}

} // namespace

MapMgr::MapMgr(DataCache* cache) : dataCache(cache) {}

// Terrain must load before features because both advance nextTile. The conditions are filled last,
// from the class values just read. The scratch tables are freed on both the normal and the
// throwing path.
void MapMgr::loadGroups()
{
    TraceScope scope("MapMgr::loadGroups");
    uint32_t* workValues = nullptr;
    uint32_t* workClassWords = nullptr;
    try {
        workValues = allocateWorkTable();
        workClassWords = allocateWorkTable();
        uint32_t nextTile = 0;
        loadTerrainTypes(workValues, workClassWords, nextTile);
        loadFeatureTiles(workValues, nextTile);
        _deallocate(workValues);
        _deallocate(workClassWords);
        fillTerrainTypeConditions();
    } catch (...) {
        _deallocate(workValues);
        _deallocate(workClassWords);
        throw;
    }
}

void MapMgr::loadTerrainTypes(uint32_t* workValues, uint32_t* workClassWords, uint32_t& nextTile)
{
    ArchiveEntry* entry = openEntry(dataCache, TERR_TAG, "zk3.mti");
    if (!entry) {
        logPrintf("  Cannot find terrain type information in archive; aborting.\n");
        return;
    }
    int type = -1;
    bool typeUsable = false;
    uint32_t dropped = 0;

    // Copies the current type's scratch tiles to nextTile class by class, recording each class's
    // start. For example, with 4 words left and 10 class tiles, 6 are counted as dropped and 4 are
    // kept. An unusable type was reset, so its counts are 0 and it copies nothing.
    auto flush = [&] {
        if (type < 0)
            return;
        TerrainType& t = terrainTypes[type];
        for (uint32_t k = 0; k < TileClassCount; ++k) {
            uint32_t room = TileTableSize - nextTile;
            if (t.classCount[k] > room) {
                dropped += t.classCount[k] - room;
                t.classCount[k] = room;
            }
            t.classStart[k] = nextTile;
            std::memcpy(tileValues + nextTile, workValues + workPosition(k), t.classCount[k] * sizeof(uint32_t));
            std::memcpy(tileClassWords + nextTile, workClassWords + workPosition(k), t.classCount[k] * sizeof(uint32_t));
            nextTile += t.classCount[k];
        }
    };

    uint32_t chunk = 0;
    // A word of 0 starts a 68-byte type record (class word, then name). Any other word is followed
    // by a 12-byte tile record (value, then class word).
    while (readWord(entry, &chunk)) {
        if (chunk == 0) {
            flush();
            uint8_t record[TYPE_RECORD_SIZE];
            if (!readExactly(entry, record, TYPE_RECORD_SIZE)) {
                logPrintf("3000 .mapmgr: Terrain type information ends inside a type record.\n");
                // The previous type was already flushed above, and -1 keeps the final flush from
                // copying it a second time.
                type = -1;
                break;
            }
            if (type + 1 >= TerrainTypeCount) {
                logPrintf("3000 .mapmgr: More than %d terrain types; the rest is ignored.\n", TerrainTypeCount);
                type = -1;
                break;
            }
            TerrainType& t = terrainTypes[++type];
            t = TerrainType{};
            uint32_t classValue = readLE32(record, 0);
            // A type whose class is above 3 stays reset. Its tiles are counted as dropped until
            // the next type record.
            typeUsable = classValue <= 3;
            if (!typeUsable) {
                logPrintf("3000 .mapmgr: Terrain type %d has class %u; the type is ignored.\n", type, classValue);
                continue;
            }
            t.classValue = classValue;
            std::memcpy(t.name, record + 4, sizeof t.name);
            t.name[sizeof t.name - 1] = '\0';
            continue;
        }
        uint8_t record[TILE_RECORD_SIZE];
        if (!readExactly(entry, record, TILE_RECORD_SIZE)) {
            logPrintf("3000 .mapmgr: Terrain type information ends inside a tile record.\n");
            break;
        }
        if (type < 0 || !typeUsable) {
            ++dropped;
            continue;
        }
        TerrainType& t = terrainTypes[type];
        uint32_t classWord = readLE32(record, 4);
        // The class is the low 5 bits of the class word. Class 0 holds up to 512 tiles and every
        // other class 16.
        uint32_t k = classWord & 31;
        if (t.classCount[k] >= classRoom(k)) {
            ++dropped;
            continue;
        }
        t.tileCount++;
        // Only a class word that is exactly zero counts as a base tile.
        if (classWord == 0)
            t.baseTileCount++;
        workValues[workPosition(k) + t.classCount[k]] = readLE32(record, 0);
        workClassWords[workPosition(k) + t.classCount[k]] = classWord;
        t.classCount[k]++;
    }
    flush();
    entry->release();
    if (dropped)
        logPrintf("3000 .mapmgr: %u terrain tiles had no room in the tile tables and were ignored.\n", dropped);
}

void MapMgr::loadFeatureTiles(uint32_t* workValues, uint32_t& nextTile)
{
    ArchiveEntry* entry = openEntry(dataCache, FEAT_TAG, "zk3.fti");
    if (!entry) {
        logPrintf("  Cannot find feature tile information in archive; aborting.\n");
        return;
    }
    bool valid = false;
    uint32_t number = 0;
    uint32_t dropped = 0;

    auto flush = [&] {
        for (uint32_t f = 0; f < FeatureTypeCount; ++f) {
            uint32_t room = TileTableSize - nextTile;
            if (featureCounts[f] > room) {
                dropped += featureCounts[f] - room;
                featureCounts[f] = room;
            }
            featureBases[f] = nextTile;
            std::memcpy(tileValues + nextTile, workValues + f * FEATURE_ROOM, featureCounts[f] * sizeof(uint32_t));
            nextTile += featureCounts[f];
        }
    };

    uint32_t chunk = 0;
    bool complete = true;
    // A word of 0 starts a block, followed by a marker; only a VALID_FEATURE_BLOCK marker keeps
    // its records. A word of 1 is followed by a 12-byte record, and a word of 2 by one word that
    // is skipped. Other words stand alone.
    while (complete && readWord(entry, &chunk)) {
        if (chunk == 0) {
            // Each valid block is flushed before the next block begins. A later valid block takes
            // new runs and replaces the recorded bases.
            if (valid)
                flush();
            uint32_t marker = 0;
            if (!readWord(entry, &marker)) {
                complete = false;
                break;
            }
            valid = marker == VALID_FEATURE_BLOCK;
            if (valid) {
                std::memset(featureCounts, 0, sizeof featureCounts);
                std::memset(featureBases, 0, sizeof featureBases);
            }
            number = 0;
        } else if (chunk == 1) {
            uint8_t record[FEATURE_RECORD_SIZE];
            if (!readExactly(entry, record, FEATURE_RECORD_SIZE)) {
                complete = false;
                break;
            }
            // The low 4 bits of the record's first word choose the feature. Each feature has 32
            // scratch words at f*32.
            uint32_t f = readLE32(record, 0) & 15;
            if (valid) {
                if (featureCounts[f] < FEATURE_ROOM)
                    workValues[f * FEATURE_ROOM + featureCounts[f]++] = number;
                else
                    ++dropped;
            }
            // Counts every record in the block, kept or not. The stored value is therefore the
            // record's position within its block.
            ++number;
        } else if (chunk == 2) {
            uint32_t unused = 0;
            complete = readWord(entry, &unused);
        }
    }
    if (!complete)
        logPrintf("3000 .mapmgr: Feature tile information ends inside a record.\n");
    if (valid)
        flush();
    entry->release();
    if (dropped)
        logPrintf("3000 .mapmgr: %u feature tiles had no room in the tile tables and were ignored.\n", dropped);
}

uint32_t MapMgr::loadTileImage(SurfaceDesc* out, uint32_t type, uint32_t tileIndex, uint32_t tileClass)
{
    *out = SurfaceDesc{};
    // The output is cleared first, so every failure leaves an empty surface and returns 0.
    if (type >= uint32_t(TerrainTypeCount) || !terrainTypes[type].present())
        return 0;
    const TerrainType& t = terrainTypes[type];
    uint32_t k = tileClass & 31;
    if (tileIndex >= t.classCount[k])
        return 0;
    char name[8];
    makeTileImageName(name, type, tileValues[t.classStart[k] + tileIndex]);
    ImageDataCacheNode* node = dataCache ? dataCache->loadImage(name) : nullptr;
    if (!node)
        return 0;
    *out = node->surface;
    // Returns the cache's use counter as it was before this picture was stamped.
    uint32_t stamp = dataCacheUseCounter;
    stampDataCacheNode(node);
    return stamp;
}

void MapMgr::getTileSize(uint32_t* width, uint32_t* height, uint32_t type, uint32_t tileIndex) const
{
    *width = 0;
    *height = 0;
    if (type >= uint32_t(TerrainTypeCount) || !terrainTypes[type].present())
        return;
    const TerrainType& t = terrainTypes[type];
    // The scan continues while the class word has a nonzero top half, keeping the last such word.
    // For example, 0x01020000 gives width 3 and height 2. With no continuation cell the size is
    // 1x1.
    uint32_t last = 0;
    // Continuation cells follow their tile's first cell among all class-0 entries.
    for (uint32_t e = tileIndex + 1; e < t.classCount[0]; ++e) {
        uint32_t index = t.classStart[0] + (e & 0xFF);
        if (index >= uint32_t(TileTableSize))
            break;
        uint32_t word = tileClassWords[index];
        if ((word & 0xFFFF0000u) == 0)
            break;
        last = word;
    }
    *width = ((last >> 16) & 0xFF) + 1;
    *height = (last >> 24) + 1;
}

uint32_t MapMgr::getFeatureTile(uint32_t featureType, uint32_t index) const
{
    // The feature type is masked to 0-15. A position past the shared table gives 0.
    uint32_t position = featureBases[featureType & 15] + index;
    return position < uint32_t(TileTableSize) ? tileValues[position] : 0;
}

void MapMgr::fillTerrainTypeConditions() const
{
    for (int type = 0; type < TerrainTypeCount; ++type) {
        const TerrainType& t = terrainTypes[type];
        // Absent types and types with a class above 3 get Undefined.
        terrainTypeConditions[type] = t.present() && t.classValue <= 3 ? CLASS_CONDITIONS[t.classValue] : TerrainCondition::Undefined;
    }
}

void makeTileImageName(char out[8], uint32_t type, uint32_t tileValue)
{
    // For example, type 0 with tile value 0x2A gives "1.2a". Since type+1 is masked to 4 bits,
    // type 15 gives "0.".
    std::snprintf(out, 8, "%x.%02x", (type + 1) & 15, tileValue & 0xFF);
}
