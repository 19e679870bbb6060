// A 1024 x 768 frame covered by 48 textured 128 x 128 tiles: once through
// the accelerated driver (alpha test, source-alpha blending, modulate; the
// device finishes each frame) and once blended in software into the
// software driver, each frame presented. Headless. Anchor in the same run:
// bareOpenGlLayers/1 draws the same 48 quads from one texture in one call and
// swaps. framesRecordedTwice: the same frame recorded twice before it is
// shown, with the device leaving out what the second pass hides and, as its
// anchor, without. Run with --benchmark_repetitions=5 for medians.
#include "functional/render/D3DDriver.h"
#include "functional/render/DDrawDriver.h"
#include "functional/render/Vertex.h"
#include "platform/GraphicsDevice.h"
#include "platform/Window.h"

#include "BareOpenGl.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int32_t screenWidth = 1024;
constexpr int32_t screenHeight = 768;

// A translucent, patterned tile, so the blend and the alpha test both work.
void fillTile(SurfaceDesc& desc, int seed)
{
    auto* p = static_cast<uint16_t*>(desc.pixels);
    for (int y = 0; y < desc.height; ++y)
        for (int x = 0; x < desc.width; ++x)
            p[y * desc.pitch / 2 + x] = uint16_t(((x + y + seed) % 16) << 12 | ((x * 3 + seed) & 15) << 8 | (y & 15) << 4 | 7);
}

// The 48 tiles as textures of an accelerated driver, opaque or as patterned,
// and the driver set to blend them. The staging surface they came through
// stays as long as they do, and goes after them.
struct TextureTiles {
    std::unique_ptr<RenderSurface> staging;
    std::vector<std::unique_ptr<RenderSurface>> textures;

    TextureTiles(Renderdriver& driver, bool opaque) : staging(driver.createSurface(128, 128, SURFACE_STAGING))
    {
        for (int i = 0; i < 48; ++i) {
            SurfaceDesc desc;
            staging->lock(&desc);
            fillTile(desc, i);
            if (opaque)
                for (int y = 0; y < desc.height; ++y)
                    for (int x = 0; x < desc.width; ++x)
                        static_cast<uint16_t*>(desc.pixels)[y * desc.pitch / 2 + x] |= 0xF000;
            staging->unlock();
            textures.emplace_back(driver.createSurface(128, 128, SURFACE_TEXTURE));
            driver.copySurface(textures.back().get(), staging.get());
        }
        driver.setDestAlphaBlend(true);
        driver.setColorOperation(2);
        driver.setAlphaOperation(2);
        driver.setSourceAlphaBlend(true);
    }

    // One pass over the screen, every tile in `colour`; with `highlights`, a
    // translucent quad over every eighth tile, as a pass's labels and bars lie
    // over its map.
    void draw(Renderdriver& driver, uint32_t colour, bool highlights) const
    {
        for (int i = 0; i < 48; ++i) {
            float x = float(i % 8 * 128) - 0.5f, y = float(i / 8 * 128) - 0.5f;
            TexturedVertex v[4] = {{x, y, 0, 1, colour, 0, 0},
                                   {x + 128, y, 0, 1, colour, 1, 0},
                                   {x, y + 128, 0, 1, colour, 0, 1},
                                   {x + 128, y + 128, 0, 1, colour, 1, 1}};
            driver.drawPrimitive(VERTEX_FORMAT_TEXTURED, v, 4, textures[size_t(i)].get());
            if (highlights && i % 8 == 7) {
                for (TexturedVertex& corner : v)
                    corner.colour = 0x80FFFFFF;
                driver.setColorOperation(0);
                driver.drawPrimitive(VERTEX_FORMAT_TEXTURED, v, 4, textures[0].get());
                driver.setColorOperation(2);
            }
        }
    }
};

void acceleratedFrames(benchmark::State& state)
{
    setenv("ZK3_HEADLESS", "1", 1);
    // Timed as while scrolling: a frame that repeats the last one is drawn all the same.
    platform::GraphicsDevice::drawEveryFrameForTesting(true);
    platform::Window window("bench", screenWidth, screenHeight, false, true);
    std::unique_ptr<Renderdriver> driver(
        createD3DDriver(&window, nullptr, DisplaySettings{screenWidth, screenHeight, 16, true}, nullptr));
    if (!driver) {
        state.SkipWithError("no OpenGL 2.1 device");
        return;
    }
    const TextureTiles tiles(*driver, false);
    auto* device = static_cast<D3DDriver*>(driver.get())->graphicsDevice();
    for (auto _ : state) {
        tiles.draw(*driver, 0xFFFFFFFF, false);
        driver->performSwap();
        device->finish();
    }
}
BENCHMARK(acceleratedFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

void softwareFrames(benchmark::State& state)
{
    setenv("ZK3_HEADLESS", "1", 1);
    platform::Window window("bench", screenWidth, screenHeight, false, true);
    std::unique_ptr<Renderdriver> driver(
        createDDrawDriver(&window, nullptr, DisplaySettings{screenWidth, screenHeight, 16, true}));
    if (!driver) {
        state.SkipWithError("no software device");
        return;
    }
    std::vector<std::unique_ptr<RenderSurface>> tiles;
    for (int i = 0; i < 48; ++i) {
        tiles.emplace_back(driver->createSurface(128, 128, SURFACE_PLAIN));
        SurfaceDesc desc;
        tiles.back()->lock(&desc);
        fillTile(desc, i);
        tiles.back()->unlock();
    }
    for (auto _ : state) {
        for (int i = 0; i < 48; ++i)
            driver->stretchBlit(Rect{i % 8 * 128, i / 8 * 128, 128, 128}, tiles[size_t(i)].get(), Rect{0, 0, 128, 128});
        driver->performSwap();
    }
}
BENCHMARK(softwareFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

// The editor's progress frames: the same frame recorded twice over itself
// before it is shown, as two repaints give. range(0): 1 the tiles are opaque,
// so the second pass hides the first; 0 they blend, so nothing is hidden and
// only the search for hidden draws is paid. range(1): 1 every draw is drawn
// all the same (the device without the rule), as the anchor beside it.
void framesRecordedTwice(benchmark::State& state)
{
    setenv("ZK3_HEADLESS", "1", 1);
    const bool opaque = state.range(0) != 0;
    platform::GraphicsDevice::drawEveryFrameForTesting(false);
    platform::GraphicsDevice::keepHiddenDrawsForTesting(state.range(1) != 0);
    platform::Window window("bench", screenWidth, screenHeight, false, true);
    std::unique_ptr<Renderdriver> driver(
        createD3DDriver(&window, nullptr, DisplaySettings{screenWidth, screenHeight, 16, true}, nullptr));
    platform::GraphicsDevice::keepHiddenDrawsForTesting(false);
    if (!driver) {
        state.SkipWithError("no OpenGL 2.1 device");
        return;
    }
    const TextureTiles tiles(*driver, opaque);
    auto* device = static_cast<D3DDriver*>(driver.get())->graphicsDevice();
    const uint64_t leftOut = platform::GraphicsDevice::hiddenDrawsLeftOutForTesting();
    uint32_t frame = 0;
    for (auto _ : state) {
        // A colour that changes each frame: no frame repeats the one shown.
        const uint32_t colour = ++frame % 2 ? 0xFFFFFFFF : 0xFFFEFEFE;
        for (int pass = 0; pass < 2; ++pass)
            tiles.draw(*driver, colour, true);
        driver->performSwap();
        device->finish();
    }
    state.counters["left_out_per_frame"] =
        double(platform::GraphicsDevice::hiddenDrawsLeftOutForTesting() - leftOut) / double(state.iterations());
}
BENCHMARK(framesRecordedTwice)
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

// The anchor, in the same run: the bare loop with the layers this frame covers.
void bareOpenGlLayers(benchmark::State& state) { bare::frames(state, int(state.range(0))); }
BENCHMARK(bareOpenGlLayers)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
