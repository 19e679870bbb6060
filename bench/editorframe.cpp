// The editor's whole frame at 1024 x 768 through the accelerated driver,
// headless (llvmpipe): the editor the start lines bring up in process, on the
// sample mission "sample.ca" when the build made one the editor loads (else
// on the start lines' own map with a player and a grass block of its own),
// with the buildings panel open. Timed to the finished swap:
//   editorFrame        the game state's frame: map view, three bars, panel, hint
//   mapViewAlone       the map view's own repaint, the same present
//   refreshWithPanel   refreshEditorEnvironment(true) with the panel open
//   cursorMove         a frame shown (the software cursor drawn into it),
//                      then the mouse moving before the next frame
// Anchors in the same run: bareOpenGlLayers/N, the bare loop covering the
// screen N times, and bareEditorFrame, the bare loop drawing the very
// triangles of one editorFrame in one call. The counter "draws" is the
// OpenGL draw calls a frame makes. Run with --benchmark_repetitions=5 for
// medians; the label names the map.
#include "SampleArchive.h"
#include "functional/framework/Game.h"
#include "functional/paint/InGamePainterEnvironment.h"
#include "functional/render/D3DDriver.h"
#include "functional/render/DataCache.h"
#include "game/console/RegisterCommands.h"
#include "game/core/CommandMap.h"
#include "game/editor/EditorEnvironment.h"
#include "game/main/Configuration.h"
#include "game/main/DisplayDevice.h"
#include "game/main/Startup.h"
#include "game/savegame/MapHeader.h"
#include "game/mapview/AnimationSlot.h"
#include "game/mapview/MapViewHooks.h"
#include "game/session/GameSession.h"
#include "game/state/EIGMapView.h"
#include "game/state/EditInGameState.h"
#include "game/state/MapFiles.h"
#include "platform/GraphicsDevice.h"
#include "platform/Window.h"
#include "zk3archive/Archive.h"

#include "BareOpenGl.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t Width = 1024, Height = 768;

void finishFrame()
{
    if (thePainterEnvironment)
        thePainterEnvironment->update();
    if (auto* driver = dynamic_cast<D3DDriver*>(theRenderDriver)) {
        driver->performSwap();
        driver->graphicsDevice()->finish();
    }
}

// What the game state's paint event does, without a window of the game's own.
void wholeFrame(EditInGameState* state)
{
    state->invalidateAll();
    state->drawViewUnderlay();
    state->draw(0);
    state->drawHint();
    finishFrame();
}

// The started editor with the buildings panel open; torn down in reverse.
struct EditorRig {
    bool open(std::string& label)
    {
        setenv("ZK3_HEADLESS", "1", 1);
        // Timed as while scrolling: a frame that repeats the last one is drawn all the same.
        platform::GraphicsDevice::drawEveryFrameForTesting(true);
        archive = mountSampleArchive(label);
        if (!archive)
            return false;
        theDataCache().setArchive(archive);
        theConfiguration.refresh = -1;
        window = std::make_unique<platform::Window>("bench", Width, Height, false, true);
        driver.reset(createD3DDriver(window.get(), nullptr, DisplaySettings{Width, Height, 16, true}, nullptr));
        if (!driver)
            return false;
        theRenderDriver = driver.get();
        registerCommands();
        // As the editor's start: without them the water is never refreshed
        // and its pending refresh splits the map view's grouped overlays.
        installMapViewHooks();
        theGame = new Game(nullptr);
        executeCommand(startLines[0]);
        executeCommand(startLines[1]);
        state = dynamic_cast<EditInGameState*>(theGame->getCurrentState());
        if (!state || !editorEnvironment)
            return false;
        // A copy: a load records its path as the document.
        const std::filesystem::path sample = std::string(ZK3_BINARY_DIR) + "/data/sample.ca";
        const std::filesystem::path copy = std::filesystem::temp_directory_path() / "bench-editorframe-sample.ca";
        std::error_code ignored;
        std::filesystem::copy_file(sample, copy, std::filesystem::copy_options::overwrite_existing, ignored);
        MapHeader header;
        header.version = MapHeader::CurrentVersion;
        if (state->playerCount > 0 || (loadZK3Map(copy.string().c_str(), "sav0", header, "") && state->playerCount > 0)) {
            label = "sample.ca";
        } else {
            GameSession* session = state->getSession();
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    session->mapStore.setTerrainAt({x, y}, 3u << 8 | 20u << 12);
            session->newPlayer(4, 100, "North", false, 1, 0, false);
            state->fillPlayerData();
            state->setActualPlayer(1);
            float centre[2];
            cellToMapPixel(centre, 32, 32);
            state->getMapView()->setScrollPosition(centre);
            label = "start lines' map, grass block";
        }
        std::filesystem::remove(copy, ignored);
        refreshEditorEnvironment(true);
        selectEditorTool(EditorTool::Buildings);
        return editorEnvironment->buildingPanel != nullptr;
    }
    ~EditorRig()
    {
        delete theGame;
        theGame = nullptr;
        delete thePainterEnvironment;
        setPainterEnvironmentHooks({});
        theRenderDriver = nullptr;
        driver.reset();
        window.reset();
        theDataCache().clear();
        theDataCache().setArchive(nullptr);
        delete theRootSystem;
        theRootSystem = nullptr;
    }

    Archive* archive = nullptr;
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<Renderdriver> driver;
    EditInGameState* state = nullptr;
};

enum class Measure { WholeFrame, MapViewAlone, Refresh, CursorMove };

// A 64 x 64 cursor: an arrow in its lower-right quarter, keyed elsewhere.
std::unique_ptr<RenderSurface> arrowCursor(Renderdriver& driver)
{
    std::unique_ptr<RenderSurface> cursor(driver.createSurface(64, 64, SURFACE_CURSOR));
    SurfaceDesc desc;
    if (!cursor || !cursor->lock(&desc))
        return nullptr;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            static_cast<uint16_t*>(desc.pixels)[y * desc.pitch / 2 + x] =
                x >= 32 && y >= 32 && x - 32 <= (y - 32) / 2 ? 0xFFFF : 0xF81F;
    cursor->unlock();
    return cursor;
}

// With `capture` nothing is timed: one whole frame's triangles go there.
void run(benchmark::State& bench, Measure what, std::vector<platform::GraphicsDevice::CapturedVertex>* capture = nullptr)
{
    EditorRig rig;
    std::string label;
    if (!rig.open(label)) {
        bench.SkipWithError(label.empty() ? "the editor did not start on the accelerated driver" : label.c_str());
        return;
    }
    bench.SetLabel(label);
    EIGMapView* view = rig.state->getMapView();
    wholeFrame(rig.state);  // textures and tile caches as after the first frame
    if (capture) {
        platform::GraphicsDevice::captureTrianglesForTesting(capture);
        wholeFrame(rig.state);
        platform::GraphicsDevice::captureTrianglesForTesting(nullptr);
        return;
    }
    std::unique_ptr<RenderSurface> cursor;
    if (what == Measure::CursorMove) {
        cursor = arrowCursor(*theRenderDriver);
        theRenderDriver->setCursorSurface(cursor.get());
        theRenderDriver->setCursorVisible(true);
    }
    int step = 0;
    const uint64_t drawsBefore = platform::GraphicsDevice::drawCallsForTesting();
    for (auto _ : bench) {
        switch (what) {
        case Measure::WholeFrame:
            wholeFrame(rig.state);
            break;
        case Measure::MapViewAlone:
            view->repaint();
            finishFrame();
            break;
        case Measure::Refresh:
            refreshEditorEnvironment(true);
            break;
        case Measure::CursorMove:
            theRenderDriver->showCursor(true);
            finishFrame();
            ++step;
            theRenderDriver->setCursorPosition(200 + step % 400, 300 + step % 200);
            break;
        }
    }
    if (cursor) {
        theRenderDriver->setCursorVisible(false);
        theRenderDriver->setCursorSurface(nullptr);
    }
    if (bench.iterations() > 0)
        bench.counters["draws"] =
            double(platform::GraphicsDevice::drawCallsForTesting() - drawsBefore) / double(bench.iterations());
    if (!editorEnvironment || !editorEnvironment->buildingPanel)
        bench.SkipWithError("the buildings panel closed");
}

void editorFrame(benchmark::State& state) { run(state, Measure::WholeFrame); }
void mapViewAlone(benchmark::State& state) { run(state, Measure::MapViewAlone); }
void refreshWithPanel(benchmark::State& state) { run(state, Measure::Refresh); }
void cursorMove(benchmark::State& state) { run(state, Measure::CursorMove); }

} // namespace

BENCHMARK(editorFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(mapViewAlone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(refreshWithPanel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(cursorMove)->Unit(benchmark::kMillisecond)->UseRealTime();

// The anchor, in the same run: the bare loop with the layers this frame covers.
void bareOpenGlLayers(benchmark::State& state) { bare::frames(state, int(state.range(0))); }
BENCHMARK(bareOpenGlLayers)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Like for like: the triangles of one editorFrame, bare.
void bareEditorFrame(benchmark::State& state)
{
    std::vector<platform::GraphicsDevice::CapturedVertex> triangles;
    run(state, Measure::WholeFrame, &triangles);
    bare::frames(state, triangles);
}
BENCHMARK(bareEditorFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
