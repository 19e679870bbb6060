// The editor's terrain and altitude tools on a generated 256 x 256 map.
#include "functional/random/CRandom.h"
#include "functional/render/DataCache.h"
#include "game/editor/tools/placer/IGBuildingPlacer.h"
#include "game/gfx/GfxMgr.h"
#include "game/gfx/MapMgr.h"
#include "game/map/MapStore.h"
#include "game/map/TerrainConditions.h"
#include "game/mapview/AnimationSlot.h"
#include "game/mapview/InGamePainter.h"
#include "game/session/GameSession.h"
#include "game/state/EIGMapView.h"
#include "game/ui/IGViewEnvironment.h"

#include "SampleArchive.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Water (0, 1), desert (2), grass (3, 4), swamp (5); desert and grass also
// carry a 2 x 2 tile.
struct EditorToolsRig {
    // Six terrain types are written into mgr before the map store and painter are given it, then
    // the 256 x 256 map is generated.
    EditorToolsRig()
    {
        const std::vector<uint32_t> withSquare{0, 0, 0, 0x00010000, 0x01000000, 0x01010000, 0};
        // Each entry pairs a class value with the type's tile-class words; tileCount is the number
        // of words, 2 or 7.
        const std::vector<std::pair<uint32_t, std::vector<uint32_t>>> types{
            {0, {0, 0}}, {0, {0, 0}}, {1, withSquare}, {2, withSquare}, {2, {0, 0}}, {3, {0, 0}}};
        static constexpr uint32_t conditions[4] = {0x100, 0x2200, 0x10200, 0x4200};
        // Running index into mgr.tileClassWords: types 0 and 1 take 0–1 and 2–3, type 2 takes
        // 4–10, type 3 starts at 11.
        uint32_t next = 0;
        for (size_t t = 0; t < types.size(); ++t) {
            MapMgr::TerrainType& type = mgr.terrainTypes[t];
            type.classValue = types[t].first;
            type.tileCount = uint32_t(types[t].second.size());
            type.classStart[0] = next;
            type.classCount[0] = type.tileCount;
            for (uint32_t word : types[t].second)
                mgr.tileClassWords[next++] = word;
            // Each type takes the condition of its class value, which indexes the four-entry
            // table.
            terrainTypeConditions[t] = conditions[types[t].first];
        }
        session->mapStore.setSize(256, 256);
        session->mapStore.setMapMgr(&mgr);
        // The view is a child of root, so the destructor's loop deletes it.
        view = new EIGMapView(305, &root, Rect{0, 0, 800, 600});
        view->getPainter()->mapMgr = &mgr;
        view->getPainter()->setSession(session.get());
        generate();
    }
    ~EditorToolsRig()
    {
        // Relies on each deleted child unlinking itself from root, so firstChild moves on.
        while (root.firstChild)
            delete root.firstChild;
    }
    // Blobs of every class over rolling heights.
    void generate()
    {
        // A fixed seed makes every call produce the same map, so each regenerated map matches the
        // last.
        crtSrand(99);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                // The type comes from the cell's 16 x 16 block plus a random 0 or 1: x=20, y=40
                // gives 7 + 6 = 13 or 14, then 1 or 2 after % 6.
                const uint32_t type = uint32_t(((x / 16) * 7 + (y / 16) * 3 + crtRand() % 2) % 6);
                const uint32_t height = uint32_t((x * 3 + y * 5) % 256);
                // The terrain word holds the type from bit 8 and the height from bit 12; x=10,
                // y=10 gives height 80.
                session->mapStore.setTerrainAt({x, y}, type << 8 | height << 12);
            }
    }
    // Every cell becomes type 3 at one height.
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
        // cls cycles 1, 2, 3, 0, so each pass paints a class different from the last over the 256
        // cells.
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
        // makeWaterPlane changes the map, so the map is rebuilt untimed before each pass.
        rig.generate();
        state.ResumeTiming();
        rig.view->makeWaterPlane();
    }
}
BENCHMARK(BM_MakeWaterPlane)->Unit(benchmark::kMillisecond);

void BM_SetAltitudeBrutallyOnAPlateau(benchmark::State& state)
{
    EditorToolsRig rig;
    // With a gradient of 1, lowering the centre of a 255 plateau to 0 forces the neighbouring
    // cells down step by step.
    rig.view->maxGradient = 1;
    for (auto _ : state) {
        state.PauseTiming();
        rig.plateau(255);
        state.ResumeTiming();
        rig.view->setAltitudeAtBrutally({128, 128}, 0, &rig.session->mapStore);
    }
}
BENCHMARK(BM_SetAltitudeBrutallyOnAPlateau)->Unit(benchmark::kMillisecond);

// The building placer over the packed sample data: a 3 x 3 building moved
// across 1,000 cells of a grass map; items are cells.
struct PlacerRig {
    // Any failure sets error and returns with the rig only partly built; the benchmark checks
    // error before using it.
    PlacerRig()
    {
        Archive* archive = mountSampleArchive(error);
        if (!archive)
            return;
        cache.setArchive(archive);
        quiet = std::freopen("/dev/null", "w", stderr);
        session->gfxMgr = &gfx;
        if (!session->initNewGame()) {
            error = "the new game was not initialised";
            return;
        }
        mapMgr.loadGroups();
        session->mapStore.setMapMgr(&mapMgr);
        session->mapStore.setSize(256, 256);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                session->mapStore.setTerrainAt({x, y}, 3u << 8 | 20u << 12);
        session->newPlayer(4, 100, "Bench", false, 1, 1, false);
        GfxMgr::GfxGroup* group = gfx.getGroup(graphicsIdOfType(types::Hut));
        if (!group) {
            error = "the sample data lacks the hut's graphics";
            return;
        }
        // The hut's group is given a 3 x 3 table, making the placed building 3 x 3 cells.
        group->tableWidth = 3;
        group->tableHeight = 3;
        view = new EIGMapView(305, &root, Rect{0, 0, 800, 600});
        view->getPainter()->mapMgr = &mapMgr;
        view->getPainter()->gfxMgr = &gfx;
        view->getPainter()->setSession(session.get());
        view->zoomStep();
        placer = new IGBuildingPlacer(view->getPainter(), view, 4, 0);
        placer->setPlacingType(types::Hut, 0);
        view->pushMapViewState(placer);
    }
    ~PlacerRig()
    {
        while (root.firstChild)
            delete root.firstChild;
        // The session goes before the archive is detached from the cache.
        session.reset();
        cache.setArchive(nullptr);
        delete theRootSystem;
        theRootSystem = nullptr;
    }
    // Scrolls the view onto the cell, then converts a point offset from that cell's pixel into
    // screen coordinates.
    Point<int> screenOfCell(int x, int y)
    {
        float pixel[2];
        cellToMapPixel(pixel, float(x), float(y));
        view->setScrollPosition(pixel);
        float sx, sy;
        view->getPainter()->toScreen(pixel[0] + 0.5f, pixel[1] + 16.5f, sx, sy);
        return {int32_t(std::lround(sx)), int32_t(std::lround(sy))};
    }

    std::string error;
    FILE* quiet = nullptr;
    DataCache cache{61};
    GfxMgr gfx{&cache};
    MapMgr mapMgr{&cache};
    std::unique_ptr<GameSession> session = std::make_unique<GameSession>();
    IGViewEnvironment root{{0, 0, 800, 600}};
    EIGMapView* view = nullptr;
    IGBuildingPlacer* placer = nullptr;
};

void BM_PlacerMoveOver1000Cells(benchmark::State& state)
{
    PlacerRig rig;
    if (!rig.error.empty()) {
        state.SkipWithError(rig.error.c_str());
        return;
    }
    // The points are found once; the view stays put while the mouse moves.
    std::vector<Point<int>> points;
    // Called for its scrolling: the conversions below use the view scrolled to cell 128, 128.
    const Point<int> centre = rig.screenOfCell(128, 128);
    (void)centre;
    for (int i = 0; i < 1000; ++i) {
        float pixel[2];
        // 40 columns by 25 rows: i=0 is cell 100, 110 and i=999 is cell 139, 134.
        cellToMapPixel(pixel, float(100 + i % 40), float(110 + i / 40));
        float sx, sy;
        rig.view->getPainter()->toScreen(pixel[0] + 0.5f, pixel[1] + 16.5f, sx, sy);
        points.push_back({int32_t(std::lround(sx)), int32_t(std::lround(sy))});
    }
    for (auto _ : state)
        for (const Point<int>& p : points)
            rig.placer->onMove(p);
    // Each item is one mouse move to one cell.
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
}
BENCHMARK(BM_PlacerMoveOver1000Cells)->Unit(benchmark::kMillisecond);

} // namespace
