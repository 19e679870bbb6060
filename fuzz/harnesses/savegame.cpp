// A save of a map or mission: its game entries read into the editor's
// session as opening the document does, with the same checks first and the
// same recovery after a refused file.
#include "fuzz/FuzzHarness.h"

#include "game/savegame/MapHeader.h"
#include "game/savegame/GameEntries.h"
#include "game/session/GameSession.h"
#include "game/state/EditInGameState.h"
#include "game/state/MapFiles.h"
#include "tests/fixtures/MemoryArchive.h"

using namespace GameEntryTags;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EditInGameState* editor = fuzzEditor();
    GameSession* session = fuzzSession();
    if (!editor || !session)
        return 0;
    MemoryArchive archive;
    for (FuzzEntry& entry : splitFuzzEntries(data, size))
        archive.put(entry.tag, "sav0", std::move(entry.bytes));
    ArchiveEntry* terrain = nullptr;
    if (!archive.openEntry(Terr, "sav0", &terrain))
        return 0;
    const bool readable = MapStore::checkTerrain(terrain);
    terrain->release();
    if (!readable)
        return 0;
    MapHeader header {};
    session->shutdownGame();
    if (!loadSessionDocument("sav0", &archive, &header)) {
        session->shutdownGame();
        session->initNewGame();
        editor->beginEditor();
    }
    return 0;
}

void makeFuzzSeeds(const std::function<void(const FuzzBytes&)>& add)
{
    for (const char* file : {"sample.ca", "samplemap.ca"})
        add(fuzzSampleSave(file));
}
