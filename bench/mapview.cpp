// One full 1024 x 768 map view frame (InGamePainter::paint, then the drawing
// context's update) of a generated 256 x 256 map with 2,000 objects of every
// kind, camera mid-map, zoom level 0: once through the software driver (the
// terrain and sprites draw nothing there, so this is the painter's own work)
// and once through the accelerated driver on OpenGL; then the same frame
// through the map view widget (IGMapView::onPaint and its bottom state), and
// the picking of a drag over the whole view (InGamePainter::getSelectedObjects).
// Headless. Run with --benchmark_repetitions=5 for medians; the counter
// "quads" is what one frame submits, "submit_ms" the time until the
// rasteriser is waited for, "objects" what the drag picks. Anchor in the same
// run: bareOpenGlLayers/N, the bare loop covering the screen N times.
#include "../tests/fixtures/MapViewScene.h"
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
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

namespace {

constexpr int32_t screenWidth = 1024;
constexpr int32_t screenHeight = 768;

enum class Through { Painter, MapView, Picking };

void paintFrames(benchmark::State& state, bool accelerated, Through through = Through::Painter)
{
    setenv("ZK3_HEADLESS", "1", 1);
    MapViewScene scene;
    if (!scene.open(std::string(ZK3_BINARY_DIR) + "/data/zk3.ca")) {
        state.SkipWithError("no packed sample data");
        return;
    }
    scene.generate(7, 2000);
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
        } else {
            uint32_t quads = 0;
            double submitSeconds = 0;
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

} // namespace

BENCHMARK(softwareFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(acceleratedFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(mapViewFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(selectWholeView)->Unit(benchmark::kMillisecond)->UseRealTime();

// The anchor, in the same run: the bare loop with the layers this frame covers.
void bareOpenGlLayers(benchmark::State& state) { bare::frames(state, int(state.range(0))); }
BENCHMARK(bareOpenGlLayers)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
