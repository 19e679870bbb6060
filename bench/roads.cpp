// Dragging a 255-cell wall and road run over a 256 x 256 grass map with
// 2,000 objects (each drag takes back the previous run and lays the new one,
// as a mouse move does), and the wall check over 1,000 wall pieces, on the
// packed sample data. Run with --benchmark_repetitions=5 for medians.
#include "game/map/TerrainConditions.h"
#include "game/roads/RSSegmentFactory.h"
#include "game/roads/RSSegmentPlacer.h"
#include "game/roads/RoadRules.h"
#include "game/roads/WallInfo.h"
#include "game/session/GameSession.h"
#include "game/session/RecordFields.h"

#include "SampleArchive.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr uint32_t GrassWord = 2u << TerrainBits::TypeShift;

struct RoadBench {
    std::unique_ptr<GameSession> session;
    RecordHandle player = 0;

    bool open(benchmark::State& state)
    {
        std::string error;
        if (!mountSampleArchive(error)) {
            state.SkipWithError(error.c_str());
            return false;
        }
        // The session logs every step; the benchmark measures the work, not the terminal.
        (void)std::freopen("/dev/null", "w", stderr);
        session = std::make_unique<GameSession>();
        if (!session->initNewGame()) {
            state.SkipWithError("the new game was not initialised");
            return false;
        }
        std::fill(std::begin(terrainTypeConditions), std::end(terrainTypeConditions), TerrainCondition::Undefined);
        terrainTypeConditions[2] = 0x10200;
        session->mapStore.setSize(256, 256);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                session->mapStore.setTerrainAt({x, y}, GrassWord);
        player = session->newPlayer(4, 100, "North", false, 3, 0, false);
        roadContext = RoadContext {};
        roadContext.session = session.get();
        roadContext.player = player;
        return player != 0;
    }

    // Objects without records scattered over the map, a few on the dragged row.
    void scatter(int count)
    {
        uint32_t seed = 12345;
        for (int i = 0; i < count; ++i) {
            seed = seed * 1103515245u + 12345u;
            ObjectEntry entry {};
            entry.x = uint16_t(seed >> 8 & 0xFF);
            entry.y = uint16_t(seed >> 16 & 0xFF);
            session->mapStore.setObject(session->mapStore.newObject(PlayerId(4 + i % 2), entry));
        }
    }

    ~RoadBench()
    {
        if (session)
            clearWallInfo(session->mapStore);
        roadContext = RoadContext {};
        session.reset();
        delete theRootSystem;
        theRootSystem = nullptr;
    }
};

// Each iteration drags the pending run to the other of two far cells.
template <typename Factory, typename... Args> void dragRuns(benchmark::State& state, Args... args)
{
    RoadBench bench;
    if (!bench.open(state))
        return;
    bench.scatter(2000);
    Factory factory(args...);
    RSSegmentPlacer placer(&bench.session->mapStore, &factory);
    placer.setStart({0, 128});
    int i = 0;
    for (auto _ : state)
        placer.dragTo({255 - (i++ & 1), 128});
}

void BM_DragWallRun(benchmark::State& state)
{
    dragRuns<RSWallSegmentFactory>(state, uint8_t(2));
}
BENCHMARK(BM_DragWallRun)->Unit(benchmark::kMicrosecond);

void BM_DragRoadRun(benchmark::State& state)
{
    dragRuns<RSRoadSegmentFactory>(state, uint8_t(4));
}
BENCHMARK(BM_DragRoadRun)->Unit(benchmark::kMicrosecond);

void BM_CheckWalls(benchmark::State& state)
{
    RoadBench bench;
    if (!bench.open(state))
        return;
    GameSession& s = *bench.session;
    const RecordHandle props = s.getPlayerPropsOfType(findUnitTypeInOrder(s, types::Wall2_6), bench.player);
    if (!props) {
        state.SkipWithError("no wall piece 171 in the sample data");
        return;
    }
    // 40 rows of 25 east-west pieces, level, so every pass finds the same map.
    for (int row = 0; row < 40; ++row)
        for (int i = 0; i < 25; ++i) {
            const Point<int> cell {8 + i * 9, 4 + row * 6};
            const RecordHandle unit = s.newUnit(4, props, cell, 1, 0);
            ObjectEntry* entry = unit ? s.mapStore.getObject(s.getUnitsObjectId(unit)) : nullptr;
            if (!entry) {
                state.SkipWithError("a wall piece was not made");
                return;
            }
            entry->flags |= ObjectFlags::WallPiece;
            entry->cellFlagBits |= 0x08;
            s.mapStore.updateCellFlags(cell);
        }
    for (auto _ : state)
        checkWalls();
}
BENCHMARK(BM_CheckWalls)->Unit(benchmark::kMillisecond);

} // namespace
