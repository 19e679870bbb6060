// The terrain entries of the game data: the terrain types and their tiles
// ("zk3.mti") and the feature tiles ("zk3.fti"), read as the game starts, and
// the tile lookups the editor makes on what they give.
#include "fuzz/FuzzHarness.h"

#include "functional/render/DataCache.h"
#include "game/gfx/MapMgr.h"
#include "game/state/TerrainClasses.h"
#include "tests/fixtures/MemoryArchive.h"

namespace {
constexpr uint32_t Terr = makeArchiveTag('t', 'e', 'r', 'r');
constexpr uint32_t Feat = makeArchiveTag('f', 'e', 'a', 't');
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryArchive archive;
    for (FuzzEntry& entry : splitFuzzEntries(data, size))
        archive.put(entry.tag, entry.tag == Feat ? "zk3.fti" : "zk3.mti", std::move(entry.bytes));
    DataCache cache(61);
    cache.setArchive(&archive);
    {
        MapMgr mapMgr(&cache);
        mapMgr.loadGroups();
        for (uint32_t type = 0; type < 16; ++type) {
            terrainClassOf(mapMgr, type);
            const uint32_t tiles = tileCountOf(mapMgr, type);
            for (uint32_t index = 0; index < tiles && index < 64; ++index)
                tileEntry(mapMgr, type, index);
            hasStartingTile(mapMgr, type);
        }
        for (int32_t terrainClass = 0; terrainClass < 4; ++terrainClass)
            for (int32_t variant = 1; variant < 8; ++variant)
                pickTerrainType(mapMgr, terrainClass, variant, 16);
        for (uint32_t feature = 0; feature < 8; ++feature)
            mapMgr.getFeatureTile(feature, 0);
    }
    cache.setArchive(nullptr);
    return 0;
}

void makeFuzzSeeds(const std::function<void(const FuzzBytes&)>& add)
{
    Archive* packed = fuzzSampleArchive("zk3.ca");
    FuzzBytes input;
    appendFuzzEntry(input, Terr, readFuzzEntry(packed, Terr, "zk3.mti"));
    appendFuzzEntry(input, Feat, readFuzzEntry(packed, Feat, "zk3.fti"));
    add(input);
}
