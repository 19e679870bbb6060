// The editor's terrain and altitude tools on a generated 256 x 256 map.
#include "functional/random/CRandom.h"
#include "game/gfx/MapMgr.h"
#include "game/map/MapStore.h"
#include "game/map/TerrainConditions.h"
#include "game/mapview/InGamePainter.h"
#include "game/session/GameSession.h"
#include "game/state/EIGMapView.h"
#include "game/ui/IGViewEnvironment.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Water (0, 1), desert (2), grass (3, 4), swamp (5); desert and grass also
// carry a 2 x 2 tile.
struct EditorToolsRig {
    EditorToolsRig()
    {
        const std::vector<uint32_t> withSquare{0, 0, 0, 0x00010000, 0x01000000, 0x01010000, 0};
        const std::vector<std::pair<uint32_t, std::vector<uint32_t>>> types{
            {0, {0, 0}}, {0, {0, 0}}, {1, withSquare}, {2, withSquare}, {2, {0, 0}}, {3, {0, 0}}};
        static constexpr uint32_t conditions[4] = {0x100, 0x2200, 0x10200, 0x4200};
        uint32_t next = 0;
        for (size_t t = 0; t < types.size(); ++t) {
            MapMgr::TerrainType& type = mgr.terrainTypes[t];
            type.classValue = types[t].first;
            type.tileCount = uint32_t(types[t].second.size());
            type.classStart[0] = next;
            type.classCount[0] = type.tileCount;
            for (uint32_t word : types[t].second)
                mgr.tileClassWords[next++] = word;
            terrainTypeConditions[t] = conditions[types[t].first];
        }
        session->mapStore.setSize(256, 256);
        session->mapStore.setMapMgr(&mgr);
        view = new EIGMapView(305, &root, Rect{0, 0, 800, 600});
        view->getPainter()->mapMgr = &mgr;
        view->getPainter()->setSession(session.get());
        generate();
    }
    ~EditorToolsRig()
    {
        while (root.firstChild)
            delete root.firstChild;
    }
    // Blobs of every class over rolling heights.
    void generate()
    {
        crtSrand(99);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const uint32_t type = uint32_t(((x / 16) * 7 + (y / 16) * 3 + crtRand() % 2) % 6);
                const uint32_t height = uint32_t((x * 3 + y * 5) % 256);
                session->mapStore.setTerrainAt({x, y}, type << 8 | height << 12);
            }
    }
    void plateau(uint32_t height)
    {
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                session->mapStore.setTerrainAt({x, y}, 3u << 8 | height << 12);
    }

    MapMgr mgr{nullptr};
    std::unique_ptr<GameSession> session = std::make_unique<GameSession>();
    IGViewEnvironment root{{0, 0, 800, 600}};
    EIGMapView* view = nullptr;
};

void BM_SetTerrainTileOver16x16Brush(benchmark::State& state)
{
    EditorToolsRig rig;
    int32_t cls = 0;
    for (auto _ : state) {
        cls = (cls + 1) % 4;
        for (int y = 100; y < 116; ++y)
            for (int x = 100; x < 116; ++x)
                rig.view->setTerrainTileAt({x, y}, cls, 0, &rig.session->mapStore, &rig.mgr);
    }
}
BENCHMARK(BM_SetTerrainTileOver16x16Brush)->Unit(benchmark::kMillisecond);

void BM_MakeWaterPlane(benchmark::State& state)
{
    EditorToolsRig rig;
    for (auto _ : state) {
        state.PauseTiming();
        rig.generate();
        state.ResumeTiming();
        rig.view->makeWaterPlane();
    }
}
BENCHMARK(BM_MakeWaterPlane)->Unit(benchmark::kMillisecond);

void BM_SetAltitudeBrutallyOnAPlateau(benchmark::State& state)
{
    EditorToolsRig rig;
    rig.view->maxGradient = 1;
    for (auto _ : state) {
        state.PauseTiming();
        rig.plateau(255);
        state.ResumeTiming();
        rig.view->setAltitudeAtBrutally({128, 128}, 0, &rig.session->mapStore);
    }
}
BENCHMARK(BM_SetAltitudeBrutallyOnAPlateau)->Unit(benchmark::kMillisecond);

} // namespace
