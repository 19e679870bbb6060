// Saving a large mission into an archive file (committed) and loading it back
// (the database build included) on the packed sample data: a 256 x 256 map,
// 8 players, 5,000 units, 2,000 resources, families, stores and locks.
// Run with --benchmark_repetitions=5 for medians. The anchor of each is the
// archive library alone writing (committed) or reading the bytes of the same
// entries the mission file holds, with no game code.
#include "game/session/GameSession.h"
#include "game/state/MapFiles.h"

#include "Anchor.h"
#include "BenchEditor.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

std::filesystem::path benchFile()
{
    // One per process: two benchmark runs side by side must not share a file.
    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("zk3-bench-savegame-" + std::to_string(::getpid()) + ".ca");
    return path;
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

// Thread CPU time, as the anchored times count it.
double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

std::filesystem::path anchorFile()
{
    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("zk3-bench-savegame-anchor-" + std::to_string(::getpid()) + ".ca");
    return path;
}

struct StoredEntry {
    uint32_t tag = 0;
    std::string name;
    std::vector<uint8_t> bytes;
};

// Every entry of an archive file with its bytes as it reads them.
std::vector<StoredEntry> readEntries(const std::filesystem::path& path)
{
    std::vector<StoredEntry> entries;
    ArchiveSystem* system = nullptr;
    Archive* archive = nullptr;
    if (!getArchiveSystem(&system) || !system->openArchive(path.string().c_str(), &archive)) {
        if (system)
            system->release();
        return entries;
    }
    ArchiveIterator* it = nullptr;
    if (archive->createIterator(&it)) {
        for (; !it->atEnd(); it->next()) {
            StoredEntry entry;
            char name[32] = {};
            it->getName(name);
            it->getTag(&entry.tag);
            entry.name = name;
            entries.push_back(entry);
        }
        it->release();
    }
    for (StoredEntry& entry : entries) {
        ArchiveEntry* e = nullptr;
        if (!archive->openEntry(entry.tag, entry.name.c_str(), &e))
            continue;
        e->seek(0, 2);
        entry.bytes.resize(e->tell());
        e->seek(0, 0);
        uint32_t got = 0;
        e->read(uint32_t(entry.bytes.size()), entry.bytes.data(), &got);
        e->release();
    }
    archive->release();
    system->release();
    return entries;
}

// The anchor of saving: the same entries written into an existing archive and committed.
void writeEntries(const std::filesystem::path& path, const std::vector<StoredEntry>& entries)
{
    ArchiveSystem* system = nullptr;
    Archive* archive = nullptr;
    if (!getArchiveSystem(&system) || !system->openArchiveForUpdate(path.string().c_str(), &archive)) {
        if (system)
            system->release();
        return;
    }
    for (const StoredEntry& entry : entries) {
        ArchiveEntryWriter* w = nullptr;
        if (!archive->createEntry(entry.tag, entry.name.c_str(), &w))
            continue;
        uint32_t written = 0;
        w->write(uint32_t(entry.bytes.size()), entry.bytes.data(), &written);
        w->release();
    }
    archive->commit();
    archive->release();
    system->release();
}

struct Editor : BenchEditor {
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
                const uint32_t type = units % 10 == 0   ? types::Hut
                                      : units % 10 == 1 ? types::Storehouse
                                                        : types::Settler;
                const RecordHandle unit = s.newUnit(owner, props(type), Point<int> { x, y }, 1, 0);
                if (type == types::Storehouse)
                    s.addResourceToUnit(unit, props(types::Wood), 300);
                if (type == types::Settler && units % 4 == 0) {
                    const RecordHandle family = s.database->newRecord(s.tables.Families);
                    s.setUnitsFamily(family, unit);
                }
            }
        // South of the units, each on a cell of its own: a tree on a cell that
        // already holds one is removed again by the load's map check.
        for (int i = 0; i < 2000; ++i)
            s.newUnit(ResourcePlayer, props(types::Oak), Point<int> { 2 + (i % 125) * 2, 192 + (i / 125) * 3 }, 0, 0);
        for (int i = 1; i <= 8; ++i)
            editor->players[i].lockedUnits = { types::Settler, types::Woodcutter, types::Stonemason };
    }
    // Started, the mission built and saved once, which settles its settlers.
    bool saved(benchmark::State& state)
    {
        if (!started(state))
            return false;
        build();
        saveZK3Map(benchFile().string(), "Bench", "sav0", 0);
        return true;
    }
};

void BM_SaveMission(benchmark::State& state)
{
    std::FILE* quiet = std::freopen("/dev/null", "w", stderr);
    Editor editor;
    if (!editor.saved(state))
        return;
    const std::vector<StoredEntry> entries = readEntries(benchFile());
    createEmptyArchive(anchorFile());
    AnchoredTimes times;
    for (auto _ : state) {
        times.work([] { saveZK3Map(benchFile().string(), "Bench", "sav0", 0); });
        times.anchor(state, [&] { writeEntries(anchorFile(), entries); });
    }
    times.report(state);
    state.counters["entries"] = double(entries.size());
    std::filesystem::remove(anchorFile());
    (void)quiet;
}

// The first save of a new mission also settles its settlers into dwellings and
// employers, which later saves find done: what a user waits for on the first
// save of a big map. Each iteration builds the mission afresh, untimed.
void BM_FirstSave(benchmark::State& state)
{
    std::FILE* quiet = std::freopen("/dev/null", "w", stderr);
    std::vector<StoredEntry> entries;
    createEmptyArchive(anchorFile());
    AnchoredTimes times;
    for (auto _ : state) {
        state.PauseTiming();
        auto editor = std::make_unique<Editor>();
        if (!editor->started(state))
            break;
        editor->build();
        state.ResumeTiming();
        times.work([] { saveZK3Map(benchFile().string(), "Bench", "sav0", 0); });
        state.PauseTiming();
        entries = readEntries(benchFile());
        editor.reset();
        state.ResumeTiming();
        times.anchor(state, [&] { writeEntries(anchorFile(), entries); });
    }
    times.report(state);
    state.counters["entries"] = double(entries.size());
    std::filesystem::remove(anchorFile());
    (void)quiet;
}

void BM_LoadMission(benchmark::State& state)
{
    std::FILE* quiet = std::freopen("/dev/null", "w", stderr);
    Editor editor;
    if (!editor.saved(state))
        return;
    MapHeader header;
    header.version = MapHeader::CurrentVersion;
    GameSession& session = *editor.editor->getSession();
    const size_t units = session.database->getRecordCount(session.tables.Units);
    AnchoredTimes times;
    bool loaded = true;
    for (auto _ : state) {
        times.work([&] { loaded = loaded && loadZK3Map(benchFile().string().c_str(), "sav0", header, "Bench"); });
        times.anchor(state, [] { benchmark::DoNotOptimize(readEntries(benchFile()).size()); });
    }
    if (!loaded)
        state.SkipWithError("the mission did not load");
    times.report(state);
    state.counters["units"] = double(session.database->getRecordCount(session.tables.Units));
    state.counters["units_saved"] = double(units);
    // The load's goal is twice the anchor plus the database build that every
    // load runs: that build is timed here, after the loads, in the same run,
    // and `goal_ratio` is the load over that sum (the goal: at most 1).
    constexpr int builds = 3;
    const double start = threadSeconds();
    for (int i = 0; i < builds; ++i) {
        session.shutdownGame();
        session.initNewGame();
    }
    const double buildMs = 1000.0 * (threadSeconds() - start) / builds;
    state.counters["build_ms"] = buildMs;
    if (state.counters.count("ratio")) {
        const double anchorMs = state.counters["anchor_ms"].value;
        state.counters["goal_ratio"] = state.counters["ratio"].value * anchorMs / (2 * anchorMs + buildMs);
    }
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

// Whether the document changed: the digest the editor takes at every load,
// save, new map and generation and before replacing a document, on the saved
// mission; its anchor is the save whose entries it folds.
void BM_DocumentChanged(benchmark::State& state)
{
    std::FILE* quiet = std::freopen("/dev/null", "w", stderr);
    Editor editor;
    if (!editor.saved(state))
        return;
    AnchoredTimes times;
    bool changed = false;
    for (auto _ : state) {
        times.work([&] { changed = changed || editor.editor->documentChanged(); });
        times.anchor(state, [] { saveZK3Map(benchFile().string(), "Bench", "sav0", 0); });
    }
    if (changed)
        state.SkipWithError("a saved document counts as changed");
    times.report(state);
    std::filesystem::remove(benchFile());
    (void)quiet;
}

BENCHMARK(BM_SaveMission)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DocumentChanged)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FirstSave)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadMission)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DatabaseBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
