// The build of the game's database from its text files. The input's first
// byte picks one of the packed text files, the rest replaces its content.
#include "fuzz/FuzzHarness.h"

#include "game/db/DataBase.h"
#include "game/makedb/DbLookups.h"
#include "game/makedb/MakeDefaultDB.h"
#include "tests/fixtures/MemoryArchive.h"

namespace {

// The packed text files the build reads.
const std::vector<std::string>& textFiles()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> found;
        forEachFuzzEntry(fuzzSampleArchive("zk3.ca"), [&](uint32_t tag, const std::string& name, const FuzzBytes&) {
            if (tag == FuzzText && (name.ends_with(".db") || name.ends_with(".rel")))
                found.push_back(name);
        });
        return found;
    }();
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryArchive& overlay = fuzzOverlay();
    const std::vector<std::string>& files = textFiles();
    if (size == 0 || files.empty())
        return 0;
    overlay.entries.clear();
    overlay.put(FuzzText, files[data[0] % files.size()], FuzzBytes(data + 1, data + size));
    DataBase* db = nullptr;
    if (makeDefaultDB(&db))
        delete db;
    theDatabase = nullptr;
    return 0;
}

void makeFuzzSeeds(const std::function<void(const FuzzBytes&)>& add)
{
    Archive* packed = fuzzSampleArchive("zk3.ca");
    for (size_t i = 0; i < textFiles().size(); ++i) {
        FuzzBytes input{uint8_t(i)};
        const FuzzBytes bytes = readFuzzEntry(packed, FuzzText, textFiles()[i].c_str());
        input.insert(input.end(), bytes.begin(), bytes.end());
        add(input);
    }
}
