// World set-up on the packed sample data, headless: the map generator's
// "generate" handler at 256 x 256 (generated terrain, resources 1000) beside
// the scattering alone and an empty map, and the options dialog's refresh of
// its save page over 200 archives and over one archive of 200 saves. The
// anchor of "generate" is its terrain pass alone (plasma field, stamps and
// classification into terrain types) on the same map; the map it leaves
// counts as stored, so that "generate" makes a map instead of asking.
// Run with --benchmark_repetitions=5 for medians.
#include "functional/framework/Game.h"
#include "functional/render/DataCache.h"
#include "game/console/RegisterCommands.h"
#include "game/core/CommandMap.h"
#include "game/dialogs/EIGMap.h"
#include "game/dialogs/EditorOptions.h"
#include "game/dialogs/IGEditorOptions.h"
#include "game/dialogs/MapGeneration.h"
#include "game/editor/EditorEnvironment.h"
#include "game/main/Configuration.h"
#include "game/main/Startup.h"
#include "game/mapgen/RandomMapGenerator.h"
#include "game/session/GameSession.h"
#include "game/state/EditInGameState.h"
#include "game/state/IGPlayEnvironment.h"
#include "game/state/MapFiles.h"
#include "game/ui/IGListBox.h"
#include "game/ui/IGSlider.h"

#include "Anchor.h"
#include "BenchEditor.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Editor = BenchEditor;

Editor& editor()
{
    static Editor e;
    return e;
}

std::filesystem::path benchFolder()
{
    return std::filesystem::temp_directory_path() / "zk3-bench-worldsetup";
}

void BM_GenerateMixed256(benchmark::State& state)
{
    Editor& e = editor();
    if (!e.started(state))
        return;
    EIGMap* dialog = openMapGenerator();
    if (!dialog) {
        state.SkipWithError("no generator dialog");
        return;
    }
    dynamic_cast<IGListBox*>(dialog->dialogRoot->childFromID(EIGMap::MapSizeId))->setSelection(6);
    IGViewBase* generate = dialog->dialogRoot->childFromID(EIGMap::GenerateId);
    MapStore& map = e.editor->getSession()->mapStore;
    uint8_t counts[MAX_HEIGHT_STAMPS] = {10, 10, 10, 10, 10};
    AnchoredTimes times;
    // Generate asks before it replaces a changed document, and then makes nothing.
    e.editor->markDocumentStored();
    for (auto _ : state) {
        bool made = false;
        times.work([&] { made = e.generated([&] { dialog->onNotify(generate, 2); }); });
        if (!made) {
            state.SkipWithError("Generate made no map");
            break;
        }
        times.anchor(state, [&] { map.generateMap(0, 30, 20, 30, 20, counts); });
        state.PauseTiming();
        e.editor->markDocumentStored();
        state.ResumeTiming();
    }
    times.report(state);
    delete dialog;
}
BENCHMARK(BM_GenerateMixed256)->Unit(benchmark::kMillisecond);

void BM_NewResources256(benchmark::State& state)
{
    Editor& e = editor();
    if (!e.started(state))
        return;
    e.editor->getSession()->mapStore.setSize(256, 256);
    doEmptyMap(2, 0);
    for (auto _ : state)
        EIGMap::generateNewRes(1000, 0);
}
BENCHMARK(BM_NewResources256)->Unit(benchmark::kMillisecond);

void BM_EmptyMap256(benchmark::State& state)
{
    Editor& e = editor();
    if (!e.started(state))
        return;
    e.editor->getSession()->mapStore.setSize(256, 256);
    for (auto _ : state)
        doEmptyMap(2, 1000);
}
BENCHMARK(BM_EmptyMap256)->Unit(benchmark::kMillisecond);

// 200 copies of one saved map in a folder, and one archive holding 200 saves.
void prepareArchives(EditInGameState& editor)
{
    const std::filesystem::path folder = benchFolder();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string first = (folder / "map000.ca").string();
    ArchiveSystem* system = nullptr;
    getArchiveSystem(&system);
    for (const std::string& path : {first, (folder / "many.ca").string()}) {
        Archive* archive = nullptr;
        if (system->createArchive(path.c_str(), &archive)) {
            archive->commit();
            archive->release();
        }
    }
    system->release();
    editor.getSession()->mapStore.setSize(64, 64);
    saveZK3Map(first, "Bench", "sav0", 0);
    for (int i = 1; i < 200; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "map%03d.ca", i);
        std::filesystem::copy_file(first, folder / name);
    }
    for (int i = 0; i < 200; ++i) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "save%03d", i);
        saveZK3Map((folder / "many.ca").string(), "Bench", entry, 0);
    }
}

void BM_RefreshOver200Archives(benchmark::State& state)
{
    Editor& e = editor();
    if (!e.started(state))
        return;
    prepareArchives(*e.editor);
    std::vector<IGEditorOptions*> dialogs;
    for (int i = 0; i < 200; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "map%03d.ca", i);
        dialogs.push_back(new IGEditorOptions(IGEditorOptions::Id, e.editor->getRootView(), &OptionsDialogRect,
                                              (benchFolder() / name).string(), 1));
    }
    size_t next = 0;
    for (auto _ : state) {
        dialogs[next]->refreshPage();
        next = (next + 1) % dialogs.size();
    }
    for (IGEditorOptions* d : dialogs)
        delete d;
}
BENCHMARK(BM_RefreshOver200Archives)->Unit(benchmark::kMillisecond);

void BM_RefreshArchiveOf200Saves(benchmark::State& state)
{
    Editor& e = editor();
    if (!e.started(state))
        return;
    if (!std::filesystem::exists(benchFolder() / "many.ca"))
        prepareArchives(*e.editor);
    auto* dialog = new IGEditorOptions(IGEditorOptions::Id, e.editor->getRootView(), &OptionsDialogRect,
                                       (benchFolder() / "many.ca").string(), 1);
    for (auto _ : state)
        dialog->refreshPage();
    delete dialog;
}
BENCHMARK(BM_RefreshArchiveOf200Saves)->Unit(benchmark::kMillisecond);

} // namespace
