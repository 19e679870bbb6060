// A save of a map or mission: its game entries read into the editor's
// session as opening the document does, with the same checks first and the
// same recovery after a refused file.
#include "fuzz/FuzzHarness.h"

#include "game/db/DataBase.h"
#include "game/makedb/DbLookups.h"
#include "game/makedb/MakeDefaultDB.h"
#include "game/savegame/MapHeader.h"
#include "game/savegame/GameEntries.h"
#include "game/session/GameSession.h"
#include "game/state/EditInGameState.h"
#include "game/state/MapFiles.h"
#include "tests/fixtures/MemoryArchive.h"

#include <cstring>
#include <memory>
#include <string>

using namespace GameEntryTags;

namespace {

// Building the database from the packed text files was most of an input's
// time, and every new game builds the same one: it is built once for the
// process, and each game starts on a copy of its own, handed to the session
// where the game would build one.
const DataBase* builtDatabase()
{
    static const std::unique_ptr<DataBase> built = [] {
        // Left null when the build fails.
        DataBase* database = nullptr;
        makeDefaultDB(&database);
        theDatabase = nullptr;
        return std::unique_ptr<DataBase>(database);
    }();
    return built.get();
}

void giveDatabase(GameSession& session)
{
    const DataBase* built = builtDatabase();
    // Without one the game builds its own, as before.
    if (!built)
        return;
    auto copy = std::make_unique<DataBase>(std::string(built->getName(), strnlen(built->getName(), 16)).c_str());
    copy->copyFrom(*built);
    // As makeDefaultDB leaves it.
    theDatabase = session.database = copy.release();
}

} // namespace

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
    giveDatabase(*session);
    if (!loadSessionDocument("sav0", &archive, &header)) {
        // A refused terrain leaves the copy unused: the recovery starts
        // without a database, as it does in the editor.
        delete session->database;
        session->database = nullptr;
        session->shutdownGame();
        giveDatabase(*session);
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
