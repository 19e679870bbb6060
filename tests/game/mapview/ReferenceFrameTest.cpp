#include "game/mapview/InGamePainter.h"

#include "fixtures/MapViewScene.h"
#include "functional/paint/InGamePainterEnvironment.h"
#include "functional/render/D3DDriver.h"
#include "game/core/ConsoleFlags.h"
#include "game/core/LevelOfDetail.h"
#include "game/mapview/DayLight.h"
#include "game/mapview/MapViewHooks.h"
#include "game/mapview/WaterEffect.h"
#include "platform/GraphicsDevice.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int32_t width = 640;
constexpr int32_t height = 480;
// The frame is compared as the mean colour of 8 x 8 blocks.
constexpr int32_t block = 8;
constexpr int32_t columns = width / block;
constexpr int32_t rows = height / block;

std::string referencePath()
{
    return std::string(ZK3_SOURCE_DIR) + "/tests/game/mapview/reference/mapview-frame.txt";
}

struct Rgb {
    int r, g, b;
};

Rgb rgbOf(uint16_t p)
{
    return {(p >> 11) * 255 / 31, ((p >> 5) & 63) * 255 / 63, (p & 31) * 255 / 31};
}

std::vector<Rgb> blockMeans(const std::vector<uint16_t>& frame)
{
    std::vector<Rgb> out;
    for (int by = 0; by < rows; ++by)
        for (int bx = 0; bx < columns; ++bx) {
            int r = 0, g = 0, b = 0;
            for (int y = 0; y < block; ++y)
                for (int x = 0; x < block; ++x) {
                    const Rgb c = rgbOf(frame[size_t((by * block + y) * width + bx * block + x)]);
                    r += c.r, g += c.g, b += c.b;
                }
            out.push_back({r / (block * block), g / (block * block), b / (block * block)});
        }
    return out;
}

// The frame is no flat picture: it has water and land.
void expectWaterAndLand(const std::vector<Rgb>& means)
{
    int bluish = 0, greenish = 0;
    for (const Rgb& m : means) {
        bluish += m.b > m.r + 30 && m.b > m.g ? 1 : 0;
        greenish += m.g > m.r + 20 && m.g > m.b + 20 ? 1 : 0;
    }
    EXPECT_GT(bluish, 0);
    EXPECT_GT(greenish, 0);
}

// The road crossing at (128, 128), looking from a little above it, at a fixed time of day.
void aimAtCrossing(InGamePainter& painter, MapViewScene& scene, InGamePainterEnvironment& environment)
{
    painter.mapMgr = scene.mapMgr.get();
    painter.gfxMgr = scene.gfxMgr.get();
    painter.setSession(scene.session.get());
    painter.setPaintDevice(&environment);
    painter.setZoom(1.0f);
    painter.setViewport(Rect{0, 0, width, height});
    painter.camera[0] = 16384.0f;
    painter.camera[1] = 32.0f * 256 - 100;
    painter.updateTransform();
    dayLight = DayLightState{};
    environment.frameTime = 450.0;
}

// Empty when the screen cannot be read or has another size.
std::vector<uint16_t> readScreen(Renderdriver& driver)
{
    std::vector<uint16_t> pixels;
    SurfaceDesc screen;
    if (!driver.lockScreen(&screen))
        return pixels;
    if (screen.width == width && screen.height == height) {
        pixels.resize(size_t(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[size_t(y * width + x)] =
                    static_cast<const uint16_t*>(screen.pixels)[size_t(y) * size_t(screen.pitch / 2) + size_t(x)];
    }
    driver.unlockScreen();
    return pixels;
}

// An accelerated driver on `window`, with the water effect started.
std::unique_ptr<Renderdriver> acceleratedDriver(platform::Window& window)
{
    std::unique_ptr<Renderdriver> driver(
        createD3DDriver(&window, nullptr, DisplaySettings{width, height, 16, true}, nullptr));
    initWaterEffect();
    return driver;
}

// An accelerated driver on `window` that draws every frame it is given,
// with the water effect started afresh.
std::unique_ptr<Renderdriver> crossingDriver(platform::Window& window)
{
    platform::GraphicsDevice::drawEveryFrameForTesting(true);
    std::unique_ptr<Renderdriver> driver = acceleratedDriver(window);
    platform::GraphicsDevice::drawEveryFrameForTesting(false);
    waterGeneration = 0;
    return driver;
}

// A window, a driver made by `makeDriver`, the drawing context on it and the
// painter aimed at the crossing; `ready` once the driver and the drawing
// context have started.
struct CrossingPaint {
    CrossingPaint(MapViewScene& scene, std::unique_ptr<Renderdriver> (*makeDriver)(platform::Window&))
        : driver(makeDriver(window))
    {
        environment.setDisplaySize(width, height);
        ready = driver && environment.init(driver.get());
        if (ready)
            aimAtCrossing(painter, scene, environment);
    }
    // The drawing context lets go of the driver before the painter goes.
    ~CrossingPaint() { environment.init(nullptr); }
    CrossingPaint(const CrossingPaint&) = delete;
    CrossingPaint& operator=(const CrossingPaint&) = delete;

    // One frame with the water moved on, handed to the driver.
    void frame()
    {
        waterFramePending = true;
        painter.paint();
        environment.update();
    }

    platform::Window window{"mapview", width, height, false, true};
    std::unique_ptr<Renderdriver> driver;
    InGamePainterEnvironment environment;
    InGamePainter painter;
    bool ready = false;
};

// The generated map, seen without fog, with the map view's hooks.
struct ReferenceFrame : testing::Test {
    void SetUp() override
    {
        setenv("ZK3_HEADLESS", "1", 1);
        ASSERT_TRUE(scene.open(std::string(ZK3_BINARY_DIR) + "/data/zk3.ca"));
        scene.generate(7, 2000);
        installMapViewHooks();
        setFogOfWarPlayer(0);
    }
    void TearDown() override
    {
        setFogOfWarPlayer(savedFog);
        setPainterEnvironmentHooks({});
    }

    const uint8_t savedFog = getFogOfWarPlayer();
    MapViewScene scene;
};

} // namespace

// A generated map with water, a road crossing and objects, drawn headless
// through the accelerated driver on OpenGL and read back.
TEST_F(ReferenceFrame, a_generated_map_matches_its_reference_frame)
{
    // One of every kind near the road crossing, in view.
    for (size_t i = 0; i < std::size(MapViewScene::kinds); ++i)
        scene.add(MapViewScene::kinds[i], 124 + 3 * int(i % 4), 122 + 3 * int(i / 4));
    std::vector<uint16_t> frame;
    {
        CrossingPaint crossing(scene, acceleratedDriver);
        ASSERT_NE(crossing.driver, nullptr);
        ASSERT_TRUE(crossing.ready);
        for (int i = 0; i < 3; ++i)
            crossing.frame();
        EXPECT_GT(crossing.painter.baseTileCount, 0);
        EXPECT_GT(crossing.painter.quadsSubmitted, uint32_t(crossing.painter.baseTileCount));
        frame = readScreen(*crossing.driver);
    }
    ASSERT_EQ(frame.size(), size_t(width) * height);
    const std::vector<Rgb> means = blockMeans(frame);
    if (const char* dump = std::getenv("ZK3_FRAME_DUMP")) {
        std::ofstream out(dump, std::ios::binary);
        out << "P6\n" << width << " " << height << "\n255\n";
        for (uint16_t p : frame) {
            const Rgb c = rgbOf(p);
            out << char(c.r) << char(c.g) << char(c.b);
        }
    }

    if (std::getenv("ZK3_WRITE_REFERENCE")) {
        std::ofstream out(referencePath());
        out << columns << " " << rows << "\n";
        for (size_t i = 0; i < means.size(); ++i)
            out << means[i].r << " " << means[i].g << " " << means[i].b << ((i + 1) % columns ? " " : "\n");
        GTEST_SKIP() << "reference written to " << referencePath();
    }
    std::ifstream in(referencePath());
    ASSERT_TRUE(in) << referencePath();
    int c = 0, r = 0;
    in >> c >> r;
    ASSERT_EQ(c, columns);
    ASSERT_EQ(r, rows);
    int off = 0;
    int worst = 0;
    for (const Rgb& m : means) {
        Rgb ref{};
        in >> ref.r >> ref.g >> ref.b;
        const int d = std::max({std::abs(m.r - ref.r), std::abs(m.g - ref.g), std::abs(m.b - ref.b)});
        worst = std::max(worst, d);
        if (d > 16)
            ++off;
    }
    ASSERT_TRUE(in);
    // Rasterisers may round edges differently: a few blocks may differ.
    EXPECT_LE(off, columns * rows / 100) << "worst block difference " << worst;
    expectWaterAndLand(means);
}

namespace {

// The generated map's road crossing with its water and transitions, without
// the objects, painted three frames from a fresh water effect: the last frame
// as read back, and the OpenGL draws the three frames made.
struct PaintedFrame {
    std::vector<uint16_t> pixels;
    uint64_t draws = 0;
};

PaintedFrame paintCrossing(MapViewScene& scene, bool overlaysInCellOrder)
{
    PaintedFrame out;
    CrossingPaint crossing(scene, crossingDriver);
    if (!crossing.ready)
        return out;
    crossing.painter.overlaysInCellOrder = overlaysInCellOrder;
    const uint64_t before = platform::GraphicsDevice::drawCallsForTesting();
    const bool objects = flagObjectLayer;
    flagObjectLayer = false;
    for (int i = 0; i < 3; ++i) {
        crossing.frame();
        crossing.driver->performSwap();
    }
    flagObjectLayer = objects;
    out.draws = platform::GraphicsDevice::drawCallsForTesting() - before;
    out.pixels = readScreen(*crossing.driver);
    return out;
}

} // namespace

// The overlay pass groups its draws by state across cells; the reference
// draws every overlay in cell order with its own state, on the same device.
TEST_F(ReferenceFrame, the_grouped_overlay_pass_draws_what_the_pass_in_cell_order_drew)
{
    const PaintedFrame inCellOrder = paintCrossing(scene, true);
    const PaintedFrame grouped = paintCrossing(scene, false);
    ASSERT_EQ(inCellOrder.pixels.size(), size_t(width) * height);
    ASSERT_EQ(grouped.pixels.size(), inCellOrder.pixels.size());
    // Water, land and the road's transitions are in view.
    expectWaterAndLand(blockMeans(inCellOrder.pixels));
    // The two orders upload and first draw the pictures in another order, so
    // a picture may sit elsewhere on the texture pages, where a pixel centre
    // exactly between two texels may filter either way: a few pixels may be
    // a step or two off. Overlays out of their cell's order change
    // thousands of pixels by whole colours.
    size_t differing = 0, first = grouped.pixels.size();
    int worst = 0;
    for (size_t i = 0; i < grouped.pixels.size(); ++i) {
        const uint16_t a = grouped.pixels[i], b = inCellOrder.pixels[i];
        if (a == b)
            continue;
        ++differing;
        first = std::min(first, i);
        worst = std::max({worst, std::abs((a >> 11) - (b >> 11)), std::abs(((a >> 5) & 63) - ((b >> 5) & 63)),
                          std::abs((a & 31) - (b & 31))});
    }
    EXPECT_LE(differing, 64u) << "first at x " << first % width << ", y " << first / width;
    EXPECT_LE(worst, 3) << "first at x " << first % width << ", y " << first / width;
    EXPECT_LT(grouped.draws, inCellOrder.draws);
}

namespace {

struct ObjectFrame {
    std::vector<uint16_t> pixels;
    // Screen pixels the frame's triangles cover, overlaps counted each time.
    double area = 0;
};

// The crossing at `zoom`, the camera `shift` pixels off it, with the
// environment's sprite trimming on or off: the last of three frames as read
// back, and the area of its triangles.
ObjectFrame paintObjects(MapViewScene& scene, float zoom, float shift, bool trim)
{
    ObjectFrame out;
    CrossingPaint crossing(scene, crossingDriver);
    if (!crossing.ready)
        return out;
    crossing.environment.trimSpriteEdges = trim;
    crossing.painter.setZoom(zoom);
    crossing.painter.camera[0] += shift;
    crossing.painter.camera[1] += shift / 3;
    crossing.painter.updateTransform();
    std::vector<platform::GraphicsDevice::CapturedVertex> triangles;
    for (int i = 0; i < 3; ++i) {
        platform::GraphicsDevice::captureTrianglesForTesting(i == 2 ? &triangles : nullptr);
        crossing.frame();
        static_cast<D3DDriver*>(crossing.driver.get())->graphicsDevice()->finish();
    }
    platform::GraphicsDevice::captureTrianglesForTesting(nullptr);
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const auto &a = triangles[t], &b = triangles[t + 1], &c = triangles[t + 2];
        out.area += std::abs(double(b.x - a.x) * double(c.y - a.y) - double(c.x - a.x) * double(b.y - a.y)) / 2;
    }
    out.pixels = readScreen(*crossing.driver);
    return out;
}

} // namespace

// A sprite's quad drawn unscaled on the pixel grid leaves out the margins
// that only the alpha test would drop, and every pixel stays as the whole
// quads drew it; scaled or off the grid (where cut quads would sample a few
// texel positions differently) the whole quads are drawn.
TEST_F(ReferenceFrame, sprites_cut_to_their_visible_texels_draw_the_same_pixels)
{
    // Persons, animals, buildings, a ghost and trees on the cells around the crossing.
    for (int y = 110; y < 146; ++y)
        for (int x = 110; x < 146; x += 2)
            scene.add(MapViewScene::kinds[size_t(x * 7 + y * 3) % std::size(MapViewScene::kinds)], x + (y & 1), y);
    struct Case {
        float zoom;
        float shift;
        bool cut;
    };
    const Case cases[] = {{1.0f, 0.0f, true},
                          {1.0f, 0.37f, false},
                          {0.5f, 0.0f, false},
                          {float(std::pow(2.0, -1.0 * 0.33333334)), 0.0f, false},
                          {float(std::pow(2.0, 0.37 * 0.33333334)), 5.21f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << ", shift " << c.shift);
        const ObjectFrame whole = paintObjects(scene, c.zoom, c.shift, false);
        const ObjectFrame trimmed = paintObjects(scene, c.zoom, c.shift, true);
        ASSERT_EQ(whole.pixels.size(), size_t(width) * height);
        ASSERT_EQ(trimmed.pixels.size(), whole.pixels.size());
        size_t differing = 0, first = whole.pixels.size();
        for (size_t i = 0; i < whole.pixels.size(); ++i)
            if (whole.pixels[i] != trimmed.pixels[i]) {
                ++differing;
                first = std::min(first, i);
            }
        EXPECT_EQ(differing, 0u) << "first at x " << first % width << ", y " << first / width;
        // On the grid the margins are a good part of these sprites.
        if (c.cut)
            EXPECT_LT(trimmed.area, whole.area * 0.97) << "whole " << whole.area << ", trimmed " << trimmed.area;
        else
            EXPECT_EQ(trimmed.area, whole.area);
    }
}
