// The build of the game's database from its text files. The input's first
// byte picks one of the packed text files, the rest replaces its content.
// The file's reader runs on a copy of the database as the files before it
// left it, made once for the process: building those each time was nearly
// all of an input's time.
#include "fuzz/FuzzHarness.h"

#include "game/db/DataBase.h"
#include "game/makedb/DbLookups.h"
#include "game/makedb/MakeDefaultDB.h"
#include "tests/fixtures/MemoryArchive.h"

#include <algorithm>
#include <memory>
#include <span>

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

// Per build step, the database the steps before it made; null for a step
// without a file of its own. Empty when the definition cannot be read.
const std::vector<std::unique_ptr<DataBase>>& builtBefore()
{
    static const std::vector<std::unique_ptr<DataBase>> built = [] {
        std::vector<std::unique_ptr<DataBase>> made;
        DataBase* growing = nullptr;
        if (!makeDefaultDB(&growing, 0))
            return made;
        const std::unique_ptr<DataBase> owner(growing);
        theDatabase = growing;
        for (const DbBuildStep& step : makeDbSteps()) {
            made.emplace_back();
            if (step.file) {
                made.back() = std::make_unique<DataBase>("fuzz");
                made.back()->copyFrom(*growing);
            }
            step.run(*growing, step.file);
        }
        theDatabase = nullptr;
        return made;
    }();
    return built;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryArchive& overlay = fuzzOverlay();
    const std::vector<std::string>& files = textFiles();
    const std::vector<std::unique_ptr<DataBase>>& before = builtBefore();
    if (size == 0 || files.empty() || before.empty())
        return 0;
    const std::string& file = files[data[0] % files.size()];
    const std::span<const DbBuildStep> steps = makeDbSteps();
    const auto step = std::find_if(steps.begin(), steps.end(),
                                   [&](const DbBuildStep& s) { return s.file && s.file == "text:" + file; });
    if (step == steps.end() || !before[step - steps.begin()])
        return 0;
    overlay.entries.clear();
    overlay.put(FuzzText, file, FuzzBytes(data + 1, data + size));
    DataBase database("fuzz");
    database.copyFrom(*before[step - steps.begin()]);
    theDatabase = &database;
    step->run(database, step->file);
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
