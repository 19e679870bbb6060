// Database snapshots: schema, pages, relations and indexes restored into an
// empty database.
#include "fuzz/FuzzHarness.h"

#include "game/db/DataBase.h"
#include "game/makedb/DbLookups.h"
#include "game/makedb/MakeDefaultDB.h"
#include "tests/fixtures/DbSnapshotWriter.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzBytes bytes(data, data + size);
    SnapshotByteStream stream(bytes);
    DataBase db("fuzz");
    db.readSnapshot(stream);
    return 0;
}

void makeFuzzSeeds(const std::function<void(const FuzzBytes&)>& add)
{
    // The game's database as the packed data builds it.
    fuzzOverlay();
    DataBase* built = nullptr;
    if (!makeDefaultDB(&built))
        return;
    std::unique_ptr<DataBase> db(built);
    theDatabase = nullptr;
    add(writeSnapshot(*db).bytes);
}
