// The database definition file: the tables, fields, indexes and relations
// of the empty database it declares.
#include "fuzz/FuzzHarness.h"

#include "game/db/DataBase.h"
#include "game/makedb/DatabaseDefinition.h"
#include "tests/fixtures/MemoryArchive.h"

namespace {
constexpr uint32_t Daba = makeArchiveTag('d', 'a', 'b', 'a');
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzOverlay().put(Daba, "fuzzDatabase", FuzzBytes(data, data + size));
    DataBase* db = nullptr;
    if (readDatabaseDefinition("daba:fuzzDatabase", &db))
        delete db;
    return 0;
}

void makeFuzzSeeds(const std::function<void(const FuzzBytes&)>& add)
{
    add(readFuzzEntry(fuzzSampleArchive("zk3.ca"), Daba, "zk3MainDatabase"));
}
