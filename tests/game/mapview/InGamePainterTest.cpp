#include "game/mapview/InGamePainter.h"

#include "PainterRig.h"
#include "WaterTexturePattern.h"
#include "game/core/ConsoleFlags.h"
#include "game/mapview/DisplayProperties.h"
#include "game/mapview/MapViewHooks.h"
#include "game/mapview/WaterEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

using namespace mapview;

namespace {

RenderSurface* textureOf(PainterRig& rig, uint16_t kind, uint32_t id)
{
    return rig.environment->findTexture(makeImageKey(kind, id));
}

// A 64 x 64 map of one terrain class.
void fillMap(MapStore& map, uint32_t terrainClass)
{
    map.setSize(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            map.setTerrainAt(Point<int>{x, y}, terrainWord(terrainClass));
    map.incrementChangeCount();
}

} // namespace

TEST(InGamePainter, a_cell_measures_64_by_32_at_first_and_128_by_64_at_zoom_one)
{
    InGamePainter painter;
    EXPECT_FLOAT_EQ(painter.mapToScreen[0] * 128, 64);
    EXPECT_FLOAT_EQ(painter.mapToScreen[3] * 64, 32);
    painter.setViewport(Rect{10, 20, 800, 600});
    painter.camera[0] = 16000;
    painter.camera[1] = 3000;
    painter.setZoom(1.0f);
    painter.updateTransform();
    EXPECT_FLOAT_EQ(painter.mapToScreen[0] * 128, 128);
    EXPECT_FLOAT_EQ(painter.mapToScreen[3] * 64, 64);
    EXPECT_EQ(painter.mapToScreen[1], 0);
    EXPECT_EQ(painter.mapToScreen[2], 0);
    float sx, sy;
    painter.toScreen(16000, 3000, sx, sy);
    EXPECT_FLOAT_EQ(sx, 410);  // the camera is the view's centre
    EXPECT_FLOAT_EQ(sy, 320);
    painter.setScale(0.5f, 2.0f);
    painter.setZoom(0.7937f);
    painter.updateTransform();
    for (const auto& [x, y] : {std::pair{0.0f, 0.0f}, std::pair{16384.0f, 8192.0f}, std::pair{123.5f, 7000.25f}}) {
        float mx, my;
        painter.toScreen(x, y, sx, sy);
        painter.toMap(sx, sy, mx, my);
        EXPECT_NEAR(mx, x, 0.01f);
        EXPECT_NEAR(my, y, 0.01f);
    }
}

TEST(InGamePainter, the_frame_rate_text_truncates_hundredths)
{
    char text[100];
    formatFrameRate(text, 59.947, 60.0);
    EXPECT_STREQ(text, "59.94 / 60.00");
    formatFrameRate(text, 0.0, 123.456);
    EXPECT_STREQ(text, "0.00 / 123.45");
}

TEST(InGamePainter, unexplored_and_off_map_vertices_are_black)
{
    PainterRig rig;
    setFogOfWarPlayer(4);
    // The map is 16 x 16: a view at its last cell shows cells beyond it.
    rig.session->mapStore.explore(4, Point<int>{14, 14}, 1);
    rig.lookAt(14, 14);
    rig.painter.drawMapLayer();
    struct Case {
        int x, y;
        bool lit;
    };
    const Case cases[] = {{14, 14, true}, {13, 14, true}, {15, 14, true}, {14, 15, true},
                          {12, 14, false}, {14, 12, false}, {16, 14, false}, {15, 16, false}};
    for (const Case& c : cases) {
        const RecordingDriver::Primitive* quad = rig.quadOf(c.x, c.y);
        ASSERT_NE(quad, nullptr) << c.x << "," << c.y;
        EXPECT_EQ((quad->vertices[0].colour & 0xFFFFFF) != 0, c.lit) << c.x << "," << c.y;
        EXPECT_EQ(quad->vertices[0].colour >> 24, 0xFFu);
    }
    // With no fog-of-war player every cell on the map is lit, and still none beyond it.
    setFogOfWarPlayer(0);
    rig.driver.primitives.clear();
    rig.painter.drawMapLayer();
    EXPECT_NE(rig.quadOf(12, 14)->vertices[0].colour & 0xFFFFFF, 0u);
    EXPECT_EQ(rig.quadOf(16, 14)->vertices[0].colour, 0xFF000000u);
}

TEST(InGamePainter, the_placing_footprint_tints_its_cells)
{
    struct Case {
        const char* what;
        uint32_t flags;
        int x, y;
        uint32_t colour;  // 0: untinted
    };
    // Footprint 2 x 2 at (6, 6); the cell one left of the highlight is blocked.
    const Case cases[] = {
        {"highlight cell, free", 0, 6, 6, 0xFF80FF80},
        {"blocked cell", 0, 5, 6, 0xFFFF8080},
        {"outside", 0, 4, 6, 0},
        {"below the footprint", 0, 6, 7, 0},
        {"margin: the ring around it", PAINT_FOOTPRINT_MARGIN, 7, 7, 0xFF80FF80},
        {"margin: the blocked cell moves by one", PAINT_FOOTPRINT_MARGIN, 6, 6, 0xFFFF8080},
        {"margin: still outside", PAINT_FOOTPRINT_MARGIN, 3, 6, 0},
    };
    for (const Case& c : cases) {
        PainterRig rig;
        uint32_t mask[32] = {};
        // Row dy, bit dx, counted from the highlight (one more each with the margin).
        mask[c.flags ? 1 : 0] = 0x2;
        rig.painter.setPlacingObject(mask);
        rig.painter.setPlacingMode(2, 2);
        rig.painter.hilite(6, 6);
        rig.painter.paintFlags = c.flags;
        rig.painter.drawMapLayer();
        const RecordingDriver::Primitive* quad = rig.quadOf(c.x, c.y);
        ASSERT_NE(quad, nullptr) << c.what;
        if (c.colour)
            for (const TexturedVertex& v : quad->vertices)
                EXPECT_EQ(v.colour, c.colour) << c.what;
        else
            for (const TexturedVertex& v : quad->vertices)
                EXPECT_TRUE(v.colour != 0xFF80FF80u && v.colour != 0xFFFF8080u) << c.what;
    }
    // Switched off by the console flag.
    PainterRig rig;
    rig.painter.setPlacingMode(2, 2);
    rig.painter.hilite(6, 6);
    flagShowActive = false;
    rig.painter.drawMapLayer();
    flagShowActive = true;
    EXPECT_NE(rig.quadOf(6, 6)->vertices[0].colour, 0xFF80FF80u);
}

TEST(InGamePainter, transitions_use_their_tile_or_fall_back_to_vertex_alpha)
{
    PainterRig rig;
    MapStore& map = rig.session->mapStore;
    // A water cell with land above (6, 6), left (5, 7) and right (7, 7), water below.
    map.setTerrainAt(Point<int>{6, 7}, terrainWord(0));
    for (int x = 5; x <= 7; ++x)
        map.setTerrainAt(Point<int>{x, 8}, terrainWord(0));
    map.incrementChangeCount();  // as every terrain edit does
    const TerrainTileInfo& info = rig.painter.getTileInfo(6, 7);
    EXPECT_EQ(info.ownClass, 0);
    EXPECT_EQ(info.topClass, 2);
    EXPECT_EQ(info.classMask[2] & 0x0F, 0x0B);  // above, left (x - 1) and right (x + 1)
    EXPECT_EQ(info.classMask[2] >> 4, 0);       // corners with both edges of land are dropped
    // A water cell with land above only: edge bit 0, whose tile is missing.
    map.setTerrainAt(Point<int>{12, 12}, terrainWord(0));
    for (auto [x, y] : {std::pair{11, 12}, std::pair{13, 12}, std::pair{12, 13}, std::pair{11, 13}, std::pair{13, 13},
                        std::pair{11, 11}, std::pair{13, 11}})
        map.setTerrainAt(Point<int>{x, y}, terrainWord(0));
    map.incrementChangeCount();
    rig.lookAt(12, 12);
    rig.painter.drawMapLayer();
    RenderSurface* fallback = textureOf(rig, IMAGE_KIND_TERRAIN, 2 << 8);
    ASSERT_NE(fallback, nullptr);
    const RecordingDriver::Primitive* quad = rig.quadOf(12, 12, fallback);
    ASSERT_NE(quad, nullptr);
    // Quad order: top, right, left, bottom; only top and left are opaque.
    EXPECT_EQ(quad->vertices[0].colour >> 24, 0xFFu);
    EXPECT_EQ(quad->vertices[1].colour >> 24, 0x00u);
    EXPECT_EQ(quad->vertices[2].colour >> 24, 0xFFu);
    EXPECT_EQ(quad->vertices[3].colour >> 24, 0x00u);
    // Land to the left (bit 1) has its own transition tile.
    map.setTerrainAt(Point<int>{12, 11}, terrainWord(0));
    map.setTerrainAt(Point<int>{11, 12}, terrainWord(2));
    map.incrementChangeCount();
    rig.driver.primitives.clear();
    rig.painter.drawMapLayer();
    RenderSurface* edgeTile = textureOf(rig, IMAGE_KIND_TERRAIN, (2 << 12) + (2 << 8));
    ASSERT_NE(edgeTile, nullptr);
    const RecordingDriver::Primitive* tile = rig.quadOf(12, 12, edgeTile);
    ASSERT_NE(tile, nullptr);
    for (const TexturedVertex& v : tile->vertices)
        EXPECT_EQ(v.colour >> 24, 0xFFu);
    // Water cells get the water plane after their transitions.
    EXPECT_NE(rig.quadOf(12, 12, textureOf(rig, IMAGE_KIND_WATER, 0)), nullptr);
    EXPECT_GT(rig.painter.overlayTileCount, 0);
}

TEST(InGamePainter, a_road_cell_draws_its_feature_picture)
{
    PainterRig rig;
    rig.session->mapStore.setRoadAt(Point<int>{8, 8}, 3);
    rig.painter.drawMapLayer();
    // Feature type 3 is tile 9, whose picture is "2010.00a.00".
    RenderSurface* road = textureOf(rig, IMAGE_KIND_TERRAIN, 0xE0000000u + 9);
    ASSERT_NE(road, nullptr);
    EXPECT_NE(rig.quadOf(8, 8, road), nullptr);
    // A mask whose picture is missing draws no road.
    rig.session->mapStore.setRoadAt(Point<int>{8, 8}, 4);
    rig.driver.primitives.clear();
    rig.painter.drawMapLayer();
    EXPECT_EQ(rig.quadOf(8, 8, road), nullptr);
}

namespace {

double fakeTimes[2];
int fakeCalls = 0;
double fakeClock()
{
    return fakeTimes[fakeCalls++ % 2];
}

} // namespace

TEST(InGamePainter, a_layer_over_200_ms_logs_a_warning)
{
    struct Case {
        bool objects;
        double end;
        const char* expected;
    };
    const Case cases[] = {{false, 0.201, "drawMapLayer exceeded 200 ms (201 ms)"},
                          {false, 0.2, nullptr},
                          {true, 0.201, "drawObjectLayer exceeded 200 ms (201 ms)"},
                          {true, 0.2, nullptr}};
    for (const Case& c : cases) {
        PainterRig rig;
        fakeTimes[0] = 0.0;
        fakeTimes[1] = c.end;
        fakeCalls = 0;
        rig.painter.wallClock = fakeClock;
        const std::string log = logLinesOf(" .painter: ", [&] {
            if (c.objects)
                rig.painter.drawObjectLayer();
            else
                rig.painter.drawMapLayer();
        });
        if (c.expected)
            EXPECT_NE(log.find(c.expected), std::string::npos) << log;
        else
            EXPECT_EQ(log, "");
    }
}

TEST(InGamePainter, without_a_session_or_the_map_layer_the_view_is_black)
{
    PainterRig rig;
    flagMapLayer = false;
    rig.painter.paint();
    flagMapLayer = true;
    ASSERT_FALSE(rig.driver.primitives.empty());
    const RecordingDriver::Primitive& fill = rig.driver.primitives[0];
    EXPECT_EQ(fill.format, VERTEX_FORMAT_COLOURED);
    EXPECT_EQ(fill.vertices[0].colour, 0xFF000000u);
    EXPECT_FLOAT_EQ(fill.vertices[3].x, 640);
    EXPECT_FLOAT_EQ(fill.vertices[3].y, 480);
    EXPECT_EQ(rig.painter.baseTileCount, 0);
}

TEST(InGamePainter, the_water_moves_one_step_per_frame_and_only_while_drawn)
{
    PainterRig rig;
    installMapViewHooks();
    initWaterEffect();
    // Land all around the view first (cells off the map count as water).
    MapStore& map = rig.session->mapStore;
    fillMap(map, 2);
    rig.lookAt(32, 32);
    waterFramePending = true;
    const uint32_t generation = waterGeneration;
    rig.painter.drawMapLayer();
    EXPECT_EQ(waterGeneration, generation);
    EXPECT_TRUE(waterFramePending);
    for (int y = 24; y < 40; ++y)
        for (int x = 24; x < 40; ++x)
            map.setTerrainAt(Point<int>{x, y}, terrainWord(0));
    map.incrementChangeCount();
    rig.painter.drawMapLayer();
    EXPECT_GT(rig.painter.overlayTileCount, 1);
    EXPECT_EQ(waterGeneration, generation + 1);  // many water tiles, one step
    EXPECT_FALSE(waterFramePending);
    auto* texture = static_cast<RecordingSurface*>(textureOf(rig, IMAGE_KIND_WATER, 0));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(0, std::memcmp(texture->pixels.data(), waterPixels, sizeof(waterPixels)));
    EXPECT_EQ(waterPixels[0] & 0xF000, 0xC000);
    rig.painter.drawMapLayer();
    EXPECT_EQ(waterGeneration, generation + 1);
    setPainterEnvironmentHooks({});
    setGameSessionHooks({});
}

// The walk over the cells reaches past the view on every side. Water there is
// not seen, so it must not step the water: each step costs a whole frame.
TEST(InGamePainter, the_water_steps_only_while_a_water_cell_lies_in_the_view)
{
    struct Case {
        const char* what;
        bool shown;  // else the water lies only beyond every edge of the view
    };
    for (const Case& c : {Case{"beyond the view", false}, Case{"at the view's edge", true}}) {
        SCOPED_TRACE(c.what);
        PainterRig rig;
        installMapViewHooks();
        initWaterEffect();
        MapStore& map = rig.session->mapStore;
        fillMap(map, 2);
        rig.lookAt(32, 32);
        rig.painter.drawMapLayer();
        // Where each cell was drawn: not at all, beyond the view, or touching it.
        enum Where : uint8_t { NotDrawn, Beyond, Touching };
        std::vector<Where> where(64 * 64, NotDrawn);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (const RecordingDriver::Primitive* quad = rig.quadOf(x, y)) {
                    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
                    for (const auto& v : quad->vertices) {
                        left = std::min(left, v.x), right = std::max(right, v.x);
                        top = std::min(top, v.y), bottom = std::max(bottom, v.y);
                    }
                    const bool touching = right > 0 && left < 640 && bottom > 0 && top < 480;
                    where[size_t(y * 64 + x)] = touching ? Touching : Beyond;
                }
        // Every cell drawn beyond the view, or the first cells of the rows in it.
        int wet = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const Where w = where[size_t(y * 64 + x)];
                const bool water = c.shown ? w == Touching && (x == 0 || where[size_t(y * 64 + x - 1)] == Beyond)
                                           : w == Beyond;
                if (water) {
                    map.setTerrainAt(Point<int>{x, y}, terrainWord(0));
                    ++wet;
                }
            }
        ASSERT_GT(wet, 8) << "the walk reaches past the view";
        map.incrementChangeCount();
        waterFramePending = true;
        const uint32_t generation = waterGeneration;
        rig.driver.primitives.clear();
        rig.painter.drawMapLayer();
        EXPECT_EQ(waterGeneration, generation + (c.shown ? 1 : 0));
        EXPECT_EQ(waterFramePending, !c.shown);
        RenderSurface* water = textureOf(rig, IMAGE_KIND_WATER, 0);
        const bool drawn = water && std::any_of(rig.driver.primitives.begin(), rig.driver.primitives.end(),
                                                [&](const RecordingDriver::Primitive& p) { return p.texture == water; });
        EXPECT_EQ(drawn, c.shown);
        setPainterEnvironmentHooks({});
        setGameSessionHooks({});
    }
}

// With water in view and nothing else changing, the frames within one step
// of the water's pace keep the water picture and its texture, so the device
// may show the frame it showed; a frame in a later step renews both, once.
TEST(InGamePainter, the_water_is_renewed_at_its_own_pace_and_not_at_every_frame)
{
    PainterRig rig;
    installMapViewHooks();
    initWaterEffect();
    fillWaterTexturePattern();
    MapStore& map = rig.session->mapStore;
    fillMap(map, 0);
    rig.lookAt(32, 32);
    // A clock far from any other test's, at the start of a step.
    const double start = 1000000.0;
    const double step = 1.0 / WATER_STEPS_PER_SECOND;
    struct Frame {
        double steps;  // the frame's time, in steps from `start`
        bool renewed;
    };
    const Frame frames[] = {{0.01, true}, {0.02, false}, {0.5, false}, {0.98, false},
                            {1.02, true}, {1.5, false},  {3.5, true},  {3.9, false}};
    for (size_t i = 0; i < std::size(frames); ++i) {
        SCOPED_TRACE(testing::Message() << "frame at step " << frames[i].steps);
        const uint32_t generation = waterGeneration;
        const size_t copies = rig.driver.copies.size();
        requestWaterFrame(start + frames[i].steps * step);
        rig.painter.drawMapLayer();
        EXPECT_EQ(waterGeneration, generation + (frames[i].renewed ? 1 : 0));
        if (i == 0)
            continue;  // the first frame loads the tiles too
        RenderSurface* water = textureOf(rig, IMAGE_KIND_WATER, 0);
        ASSERT_NE(water, nullptr);
        ASSERT_EQ(rig.driver.copies.size() - copies, frames[i].renewed ? 1u : 0u);
        if (frames[i].renewed) {
            EXPECT_EQ(rig.driver.copies.back().destination, water);
        }
    }
    EXPECT_GT(rig.painter.overlayTileCount, 1);
    setPainterEnvironmentHooks({});
    setGameSessionHooks({});
}
