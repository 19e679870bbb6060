// Saving a large mission into an archive file (committed) and loading it back
// (the database build included) on the packed sample data: a 256 x 256 map,
// 8 players, 5,000 units, 2,000 resources, families, stores and locks.
// Run with --benchmark_repetitions=5 for medians.
#include "functional/framework/Game.h"
#include "functional/render/DataCache.h"
#include "game/console/CommandMap.h"
#include "game/console/RegisterCommands.h"
#include "game/main/Configuration.h"
#include "game/main/Startup.h"
#include "game/session/GameSession.h"
#include "game/state/EditInGameState.h"
#include "game/state/MapFiles.h"

#include "StartedEditor.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

std::filesystem::path benchFile()
{
    return std::filesystem::temp_directory_path() / "zk3-bench-savegame.ca";
}

void createEmptyArchive(const std::filesystem::path& path)
{
    ArchiveSystem* system = nullptr;
    getArchiveSystem(&system);
    Archive* archive = nullptr;
    if (system->createArchive(path.string().c_str(), &archive)) {
        archive->commit();
        archive->release();
    }
    system->release();
}

struct Editor : StartedEditor {
    // The mission both benchmarks save, and the empty archive file it goes into.
    void build()
    {
        createEmptyArchive(benchFile());
        GameSession& s = *editor->getSession();
        s.mapStore.setSize(256, 256);
        for (PlayerId id = 4; id <= 11; ++id)
            s.newPlayer(id, 100 * (1 + (id - 4) % 3), "Player", false, 1, uint8_t(id - 4), false);
        editor->fillPlayerData();
        editor->setEditorMode(DOCUMENT_MISSION);
        auto props = [&](uint32_t type) { return s.findUnitTypeRecord(uint16_t(type)); };
        int units = 0;
        for (int y = 4; y < 252 && units < 5000; y += 3)
            for (int x = 4; x < 252 && units < 5000; x += 3, ++units) {
                const PlayerId owner = PlayerId(4 + units % 8);
                const uint32_t type = units % 10 == 0 ? 85 : units % 10 == 1 ? 94 : 45;
                const RecordHandle unit = s.newUnit(owner, props(type), Point<int> { x, y }, 1, 0);
                if (type == 94)
                    s.addResourceToUnit(unit, props(11), 300);
                if (type == 45 && units % 4 == 0) {
                    const RecordHandle family = s.database->newRecord(s.tables.Families);
                    s.setUnitsFamily(family, unit);
                }
            }
        for (int i = 0; i < 2000; ++i)
            s.newUnit(ResourcePlayer, props(36), Point<int> { (i * 7) % 256, (i * 13) % 256 }, 0, 0);
        for (int i = 1; i <= 8; ++i)
            editor->players[i].lockedUnits = { 45, 46, 47 };
    }

};

void BM_SaveMission(benchmark::State& state)
{
    std::FILE* quiet = std::freopen("/dev/null", "w", stderr);
    Editor editor;
    if (!editor.started(state))
        return;
    editor.build();
    for (auto _ : state)
        saveZK3Map(benchFile().string(), "Bench", "sav0", 0);
    (void)quiet;
}

void BM_LoadMission(benchmark::State& state)
{
    std::FILE* quiet = std::freopen("/dev/null", "w", stderr);
    Editor editor;
    if (!editor.started(state))
        return;
    editor.build();
    saveZK3Map(benchFile().string(), "Bench", "sav0", 0);
    MapHeader header;
    header.version = MapHeader::CurrentVersion;
    GameSession& session = *editor.editor->getSession();
    const size_t units = session.database->getRecordCount(session.tables.Units);
    for (auto _ : state)
        if (!loadZK3Map(benchFile().string().c_str(), "sav0", header, "Bench"))
            state.SkipWithError("the mission did not load");
    state.counters["units"] = double(session.database->getRecordCount(session.tables.Units));
    state.counters["units_saved"] = double(units);
    std::filesystem::remove(benchFile());
    (void)quiet;
}

// The database build that every load runs (shutdown and a new game), for its share.
void BM_DatabaseBuild(benchmark::State& state)
{
    std::FILE* quiet = std::freopen("/dev/null", "w", stderr);
    Editor editor;
    if (!editor.started(state))
        return;
    GameSession& session = *editor.editor->getSession();
    for (auto _ : state) {
        session.shutdownGame();
        session.initNewGame();
    }
    (void)quiet;
}

BENCHMARK(BM_SaveMission)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadMission)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DatabaseBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
