// The map store's terrain entry: the checks a document gets before anything
// is shut down, then the terrain read into the session's map.
#include "fuzz/FuzzHarness.h"

#include "game/savegame/GameEntries.h"
#include "game/session/GameSession.h"
#include "tests/fixtures/MemoryArchive.h"

using namespace GameEntryTags;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GameSession* session = fuzzSession();
    if (!session)
        return 0;
    // The program reads a terrain only into a session it has shut down.
    static const bool shutDown = (session->shutdownGame(), true);
    (void)shutDown;
    MemoryEntry* entry = new MemoryEntry(FuzzBytes(data, data + size));
    if (MapStore::checkTerrain(entry)) {
        entry->seek(0, 0);
        session->mapStore.loadTerrain(entry);
    }
    entry->release();
    return 0;
}

void makeFuzzSeeds(const std::function<void(const FuzzBytes&)>& add)
{
    for (const char* file : {"sample.ca", "samplemap.ca"})
        add(readFuzzEntry(fuzzSampleArchive(file), Terr, "sav0"));
}
