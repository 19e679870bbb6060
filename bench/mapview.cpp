// One full 1024 x 768 map view frame (InGamePainter::paint, then the drawing
// context's update) of a generated 256 x 256 map with 2,000 objects of every
// kind, camera mid-map, zoom level 0: once through the software driver (the
// terrain and sprites draw nothing there, so this is the painter's own work)
// and once through the accelerated driver on OpenGL; then the same frame
// through the map view widget (IGMapView::onPaint and its bottom state), and
// the picking of a drag over the whole view (InGamePainter::getSelectedObjects).
// mapViewObjects/N is the map view frame of the same map without its random
// objects but with N persons, animals and trees on the cells the view shows.
// Headless. Run with --benchmark_repetitions=5 for medians; the counter
// "quads" is what one frame submits, "submit_ms" the time until the
// rasteriser is waited for, "draws" the OpenGL draw calls a frame makes,
// "objects" what the drag picks, "pixels" the area of the anchors' triangles. Anchors in the same
// run: bareOpenGlLayers/N, the bare loop covering the screen N times, and
// bareObjects/N, the bare loop drawing the very triangles of one frame of
// mapViewObjects/N (its terrain and objects) in one call; bareObjectsBilinear/N
// the same, filtered bilinear as every draw of the map view is.
#include "fixtures/MapViewScene.h"
#include "functional/paint/InGamePainterEnvironment.h"
#include "functional/render/D3DDriver.h"
#include "functional/render/DDrawDriver.h"
#include "game/core/LevelOfDetail.h"
#include "game/mapview/IGMapView.h"
#include "game/mapview/InGamePainter.h"
#include "game/mapview/MapViewHooks.h"
#include "game/mapview/WaterEffect.h"
#include "game/ui/IGViewEnvironment.h"
#include "platform/GraphicsDevice.h"
#include "platform/Window.h"

#include "BareOpenGl.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int32_t screenWidth = 1024;
constexpr int32_t screenHeight = 768;

enum class Through { Painter, MapView, Picking };

// Objects that may share a cell: persons, animals and trees.
void scatterOnScreen(MapViewScene& scene, const InGamePainter& painter, int count)
{
    std::vector<std::pair<int, int>> shown;
    for (int y = 2; y < 254; ++y)
        for (int x = 2; x < 254; ++x) {
            float sx, sy;
            painter.toScreen(float(64 * (y - x) + 16384), float(32 * (x + y)), sx, sy);
            if (sx >= 32 && sx < screenWidth - 32 && sy >= 64 && sy < screenHeight - 16)
                shown.emplace_back(x, y);
        }
    const MapViewScene::Kind* movable[] = {&scene.kinds[0], &scene.kinds[2], &scene.kinds[6],
                                           &scene.kinds[7], &scene.kinds[8]};
    for (int i = 0; i < count && !shown.empty(); ++i) {
        const auto [x, y] = shown[size_t(i * 7919) % shown.size()];
        scene.add(*movable[size_t(i) % std::size(movable)], x, y);
    }
}

// `onScreen` < 0: the scene's 2,000 objects all over the map; otherwise
// only that many, all on the cells the view shows.
// With `capture` no frame is timed: one frame's triangles go there.
void paintFrames(benchmark::State& state, bool accelerated, Through through = Through::Painter, int onScreen = -1,
                 std::vector<platform::GraphicsDevice::CapturedVertex>* capture = nullptr)
{
    setenv("ZK3_HEADLESS", "1", 1);
    // Timed as while scrolling: a frame that repeats the last one is drawn all the same.
    platform::GraphicsDevice::drawEveryFrameForTesting(true);
    MapViewScene scene;
    if (!scene.open(std::string(ZK3_BINARY_DIR) + "/data/zk3.ca")) {
        state.SkipWithError("no packed sample data");
        return;
    }
    scene.generate(7, onScreen < 0 ? 2000 : 0);
    platform::Window window("bench", screenWidth, screenHeight, false, true);
    const DisplaySettings settings{screenWidth, screenHeight, 16, true};
    std::unique_ptr<Renderdriver> driver(accelerated ? createD3DDriver(&window, nullptr, settings, nullptr)
                                                     : createDDrawDriver(&window, nullptr, settings));
    if (!driver) {
        state.SkipWithError("no driver");
        return;
    }
    installMapViewHooks();
    setFogOfWarPlayer(0);
    initWaterEffect();
    {
        InGamePainterEnvironment environment;
        environment.setDisplaySize(screenWidth, screenHeight);
        if (!environment.init(driver.get())) {
            state.SkipWithError("the drawing context did not bind");
            return;
        }
        IGViewEnvironment root(Rect{0, 0, screenWidth, screenHeight});
        root.setPaintDevice(&environment);
        std::unique_ptr<IGMapView> view;
        InGamePainter plainPainter;
        InGamePainter* painter = &plainPainter;
        if (through != Through::Painter) {
            view = std::make_unique<IGMapView>(7, &root, Rect{0, 0, screenWidth, screenHeight}, nullptr);
            painter = view->getPainter();
        }
        painter->mapMgr = scene.mapMgr.get();
        painter->gfxMgr = scene.gfxMgr.get();
        painter->setSession(scene.session.get());
        painter->setPaintDevice(&environment);
        painter->setZoom(1.0f);  // zoom level 0
        painter->setViewport(Rect{0, 0, screenWidth, screenHeight});
        const float middle[2] = {16384.0f, 8192.0f};
        if (view)
            view->setScrollPosition(middle);
        painter->camera[0] = middle[0];
        painter->camera[1] = middle[1];
        painter->updateTransform();
        if (onScreen > 0)
            scatterOnScreen(scene, *painter, onScreen);
        environment.frameTime = 450.0;
        if (through == Through::Picking) {
            // The whole view as one drag, in map pixels.
            float left, top, right, bottom;
            painter->toMap(0, 0, left, top);
            painter->toMap(float(screenWidth), float(screenHeight), right, bottom);
            painter->paint();  // the display records exist, as after a frame
            size_t objects = 0;
            for (auto _ : state) {
                int32_t* r = painter->selectionRect;
                r[0] = int32_t(left), r[1] = int32_t(top), r[2] = int32_t(right - left), r[3] = int32_t(bottom - top);
                std::set<ObjectId> picked;
                painter->getSelectedObjects(picked);
                objects = picked.size();
            }
            state.counters["objects"] = double(objects);
        } else if (capture) {
            for (int frame = 0; frame < 2; ++frame) {  // the second as textures stand after a frame
                platform::GraphicsDevice::captureTrianglesForTesting(frame ? capture : nullptr);
                capture->clear();
                waterFramePending = true;
                view->onPaint();
                environment.update();
                // As a timed frame ends: the last batch is drawn only now.
                static_cast<D3DDriver*>(driver.get())->graphicsDevice()->finish();
            }
            platform::GraphicsDevice::captureTrianglesForTesting(nullptr);
        } else {
            uint32_t quads = 0;
            double submitSeconds = 0;
            const uint64_t drawsBefore = platform::GraphicsDevice::drawCallsForTesting();
            for (auto _ : state) {
                const auto start = std::chrono::steady_clock::now();
                waterFramePending = true;
                if (view)
                    view->onPaint();
                else
                    painter->paint();
                environment.update();
                submitSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                if (accelerated)
                    static_cast<D3DDriver*>(driver.get())->graphicsDevice()->finish();
                quads = painter->quadsSubmitted;
            }
            state.counters["quads"] = double(quads);
            if (accelerated && state.iterations() > 0)
                state.counters["draws"] =
                    double(platform::GraphicsDevice::drawCallsForTesting() - drawsBefore) / double(state.iterations());
            // The painter's and the driver's own time, before the rasteriser finishes.
            state.counters["submit_ms"] = benchmark::Counter(submitSeconds * 1000.0 / double(state.iterations()));
        }
        view.reset();
        environment.init(nullptr);
    }
    setPainterEnvironmentHooks({});
}

void softwareFrame(benchmark::State& state) { paintFrames(state, false); }
void acceleratedFrame(benchmark::State& state) { paintFrames(state, true); }
void mapViewFrame(benchmark::State& state) { paintFrames(state, true, Through::MapView); }
void selectWholeView(benchmark::State& state) { paintFrames(state, true, Through::Picking); }
void mapViewObjects(benchmark::State& state) { paintFrames(state, true, Through::MapView, int(state.range(0))); }

} // namespace

BENCHMARK(softwareFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(acceleratedFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(mapViewFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(selectWholeView)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(mapViewObjects)->Arg(0)->Arg(250)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The triangles' area in screen pixels, overlaps counted each time and parts
// off the screen too: a measure of the rasteriser's work that load does not move.
double coveredPixels(const std::vector<platform::GraphicsDevice::CapturedVertex>& triangles)
{
    double area = 0;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const auto &a = triangles[t], &b = triangles[t + 1], &c = triangles[t + 2];
        area += std::abs(double(b.x - a.x) * double(c.y - a.y) - double(c.x - a.x) * double(b.y - a.y)) / 2;
    }
    return area;
}

// Like for like: the triangles of one mapViewObjects/N frame, bare.
void bareObjects(benchmark::State& state)
{
    std::vector<platform::GraphicsDevice::CapturedVertex> triangles;
    paintFrames(state, true, Through::MapView, int(state.range(0)), &triangles);
    bare::frames(state, triangles);
    state.counters["pixels"] = coveredPixels(triangles);
}
BENCHMARK(bareObjects)->Arg(0)->Arg(250)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Filtered as the map view's draws are: bilinear costs llvmpipe more per pixel than nearest.
void bareObjectsBilinear(benchmark::State& state)
{
    std::vector<platform::GraphicsDevice::CapturedVertex> triangles;
    paintFrames(state, true, Through::MapView, int(state.range(0)), &triangles);
    bare::frames(state, triangles, true);
    state.counters["pixels"] = coveredPixels(triangles);
}
BENCHMARK(bareObjectsBilinear)->Arg(0)->Arg(250)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The anchor, in the same run: the bare loop with the layers this frame covers.
void bareOpenGlLayers(benchmark::State& state) { bare::frames(state, int(state.range(0))); }
BENCHMARK(bareOpenGlLayers)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
