// The world queries on full 256 x 256 maps: the terrain analysis of a
// generated map and of a checkerboard of 2 x 2 land and water blocks, a
// free-position search that fails at limit 128 with a 3 x 3 footprint, and
// a ranged attack point with range 255. Run with
// --benchmark_repetitions=5 for medians.
#include "functional/fs/FSFolderArchive.h"
#include "functional/fs/FSRootSystem.h"
#include "game/gfx/MapMgr.h"
#include "game/makedb/DatabaseDefinition.h"
#include "game/map/TerrainConditions.h"
#include "game/mapgen/PlasmaGenerator.h"
#include "game/session/GameSession.h"
#include "game/session/RecordFields.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace {

// The terrain type sits at TypeShift: water is type 0 and grass is type 2. These types index
// terrainTypeConditions.
constexpr uint32_t WaterWord = 0u << TerrainBits::TypeShift;
constexpr uint32_t GrassWord = 2u << TerrainBits::TypeShift;

void useTerrainClasses()
{
    // The condition table is global, so each benchmark resets all of it and then sets the first
    // six types before it builds a session.
    std::fill(std::begin(terrainTypeConditions), std::end(terrainTypeConditions), TerrainCondition::Undefined);
    terrainTypeConditions[0] = 0x100;
    terrainTypeConditions[1] = 0x100;
    terrainTypeConditions[2] = 0x2200;
    terrainTypeConditions[3] = 0x10200;
    terrainTypeConditions[4] = 0x10200;
    terrainTypeConditions[5] = 0x4200;
}

void BM_AnalyzeGeneratedMap(benchmark::State& state)
{
    useTerrainClasses();
    MapMgr mapMgr {nullptr};
    // Types 0 and 1 share class 0, type 2 takes class 1, types 3 and 4 share class 2, and type 5
    // takes class 3. Each type gets 4 tiles, all in class slot 0.
    const uint32_t classes[] = {0, 0, 1, 2, 2, 3};
    for (int t = 0; t < 6; ++t) {
        mapMgr.terrainTypes[t].tileCount = 4;
        mapMgr.terrainTypes[t].classCount[0] = 4;
        mapMgr.terrainTypes[t].classValue = classes[t];
    }
    auto session = std::make_unique<GameSession>();
    std::vector<uint32_t> generated(MapStore::CellCount);
    // The map is generated once, outside the loop, so every iteration analyses the same terrain.
    generateMap(generated.data(), 256, 256, PlasmaMapParams {60, 4000, 7, 35, 15, 35, 15}, &mapMgr);
    for (auto _ : state) {
        state.PauseTiming();
        // Each timed analysis starts from the generated words. The restoring copy is paused so it
        // doesn't count.
        std::copy(generated.begin(), generated.end(), session->mapStore.getTerrainWords());
        state.ResumeTiming();
        session->analyzeTerrain(1);
    }
    // The counter reports the regions left by the last analysis.
    state.counters["regions"] = double(session->mapStore.getRegionCount());
}
BENCHMARK(BM_AnalyzeGeneratedMap)->Unit(benchmark::kMillisecond);

void BM_AnalyzeCheckerboard(benchmark::State& state)
{
    useTerrainClasses();
    auto session = std::make_unique<GameSession>();
    uint32_t* words = session->mapStore.getTerrainWords();
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            words[y * 256 + x] = ((x / 2 + y / 2) % 2) ? GrassWord : WaterWord;
    for (auto _ : state)
        session->analyzeTerrain(1);
    state.counters["regions"] = double(session->mapStore.getRegionCount());
}
BENCHMARK(BM_AnalyzeCheckerboard)->Unit(benchmark::kMillisecond);

void BM_FreePositionFailing(benchmark::State& state)
{
    useTerrainClasses();
    auto session = std::make_unique<GameSession>();
    // Every cell is water, so each iteration searches the same uniform map from (128, 128).
    // DoNotOptimize keeps the unused result from being dropped.
    std::fill_n(session->mapStore.getTerrainWords(), MapStore::CellCount, WaterWord);
    Point<int> out {};
    for (auto _ : state) {
        const bool found = session->getFreePosition(out, {128, 128}, {3, 3}, 0x100, 128);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_FreePositionFailing)->Unit(benchmark::kMillisecond);

// A session over the sample definition with an archer of range 255 and a
// target on an open 256 x 256 map.
struct AttackSetup {
    AttackSetup()
    {
        const std::filesystem::path stage = std::filesystem::path(ZK3_BINARY_DIR) / "data" / "stage";
        // The global root system must point at this root before the archives are mounted and
        // before the "daba:" definition is read. The destructor resets the session before clearing
        // the global, and the root member is destroyed last.
        theRootSystem = &root;
        root.mount(new FSFolderArchive((stage / "stab").c_str()));
        root.mount(new FSFolderArchive((stage / "daba").c_str()));
        session = std::make_unique<GameSession>();
        readDatabaseDefinition("daba:zk3MainDatabase", &session->database);
        // ok stays false if no database was read or its initialisation fails, and the benchmark
        // then skips.
        ok = session->database && session->initDatabase();
        if (!ok)
            return;
        GameSession& s = *session;
        DataBase* db = s.database;
        for (uint8_t p = 0; p < 16; ++p)
            s.mapStore.initPlayer(p, 0);
        std::fill_n(s.mapStore.getTerrainWords(), MapStore::CellCount, GrassWord);
        // The helper zero-fills a buffer of the table's dataSize, lets the caller write fields
        // into it, then creates the record and stores the buffer in it.
        auto record = [&](uint32_t table, auto fill) {
            std::vector<uint8_t> data(db->getTableDesc(table)->dataSize, 0);
            fill(data.data());
            const RecordHandle r = db->newRecord(table);
            db->setRecordData(r, data.data());
            return r;
        };
        const RecordHandle archer = record(s.tables.UnitProperties, [](uint8_t* d) {
            writeField(d, Fields::UnitProperties::UnitClass, uint8_t(1));
            writeField(d, Fields::UnitProperties::ForbiddenMask, uint16_t(0x100));
            writeField(d, Fields::UnitProperties::MaxRange, uint8_t(255));
        });
        auto unitAt = [&](uint8_t owner, Point<int> cell) {
            ObjectEntry entry {};
            entry.x = uint16_t(cell.x);
            entry.y = uint16_t(cell.y);
            // The map object comes first because its id goes into the unit record. The object then
            // gets the record handle back before setObject is called.
            const ObjectId id = s.mapStore.newObject(owner, entry);
            const RecordHandle unit = record(s.tables.Units, [&](uint8_t* d) { writeField(d, Fields::Units::ObjectId, id); });
            db->link(s.relations.Property2Unit, archer, unit);
            s.mapStore.getObject(id)->recordHandle = unit;
            s.mapStore.setObject(id);
            return unit;
        };
        // Owners 4 and 5 stand 130 cells apart in x and 110 in y, both under the MaxRange of 255.
        attacker = unitAt(4, {10, 10});
        target = unitAt(5, {140, 120});
        s.analyzeTerrain(0);
    }
    ~AttackSetup()
    {
        session.reset();
        theRootSystem = nullptr;
    }

    FSRootSystem root;
    std::unique_ptr<GameSession> session;
    RecordHandle attacker = 0, target = 0;
    bool ok = false;
};

void BM_RangedAttackPoint(benchmark::State& state)
{
    // The conditions are set before AttackSetup because its constructor already runs
    // analyzeTerrain.
    useTerrainClasses();
    AttackSetup setup;
    if (!setup.ok) {
        state.SkipWithError("the sample definition is not built");
        return;
    }
    Point<int> out {};
    for (auto _ : state) {
        const bool found = setup.session->getAttackPoint(out, setup.target, setup.attacker);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_RangedAttackPoint)->Unit(benchmark::kMillisecond);

} // namespace
