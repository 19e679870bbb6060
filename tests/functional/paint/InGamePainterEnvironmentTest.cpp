/*
 * Tests the in-game painter against a recording driver that logs every call, copy, primitive and
 * viewport instead of drawing. The tests cover binding a driver (texture cache size and the AGP
 * fallback, the four presents, releasing on null), the upload path through a ring of staging
 * surfaces into 128 x 128 textures, splitting wide pictures into tiles, first-in-first-out
 * replacement and range discards, state and clip changes, fill and frame vertices, the
 * unaccelerated buffer, the water refresh hooks, and the single-context rule. The AGP flags and
 * the hooks are globals shared by the painter and the tests, so the fixture resets them around
 * each test.
 */
#include "functional/paint/InGamePainterEnvironment.h"
#include "functional/render/D3DDriver.h"
#include "fixtures/RecordingDriver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <numeric>

using ::testing::ElementsAre;

namespace {

// A picture whose every pixel tells its position: 0xF000 | (y & 0xF) << 4 ... kept
// non-zero so a cleared pixel is told apart.
std::vector<uint16_t> numberedPixels(int32_t width, int32_t height)
{
    std::vector<uint16_t> pixels(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            pixels[size_t(y) * width + x] = uint16_t(0x8000 | ((y & 0x7F) << 7) | (x & 0x7F));
    return pixels;
}

// Computes the same value as numberedPixels for one position, so expectations need no picture at
// hand.
uint16_t numbered(int32_t x, int32_t y) { return uint16_t(0x8000 | ((y & 0x7F) << 7) | (x & 0x7F)); }

// init reads agpSettingInUse and sets agpForcedOff, and the water test installs hooks; both are
// reset before and after each test so no test sees another's leftovers.
class PainterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        agpSettingInUse = false;
        agpForcedOff = false;
    }
    void TearDown() override
    {
        setPainterEnvironmentHooks({});
        agpSettingInUse = false;
        agpForcedOff = false;
    }
};

// With a 40-texture driver binding fails; with AGP in use, 60 textures fail and force AGP off,
// while 61 bind with AGP kept. The cache vectors take the driver's limit even when binding fails,
// and only a bound painter gets staging surfaces and presents.
TEST_F(PainterTest, texture_cache_needs_41_textures_or_61_with_agp)
{
    struct Case {
        size_t limit;
        bool agp;
        bool bound;
        bool forcedOff;
    } cases[] = {{40, false, false, false}, {41, false, true, false}, {60, true, false, true}, {61, true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        agpSettingInUse = c.agp;
        agpForcedOff = false;
        RecordingDriver driver(c.limit);
        InGamePainterEnvironment painter;
        EXPECT_EQ(painter.init(&driver), c.bound);
        EXPECT_EQ(agpForcedOff, c.forcedOff);
        EXPECT_EQ(painter.textures.size(), c.limit);
        EXPECT_EQ(painter.slotKeys.size(), c.limit);
        EXPECT_EQ(painter.staging[0] != nullptr, c.bound);
        // A successful bind presents four frames, failure none.
        EXPECT_EQ(driver.callsStartingWith("performSwap").size(), c.bound ? 4u : 0u);
    }
}

TEST_F(PainterTest, binding_null_releases_everything)
{
    RecordingDriver driver(50);
    InGamePainterEnvironment painter;
    ASSERT_TRUE(painter.init(&driver));
    EXPECT_TRUE(painter.accelerated);
    // Unbinding reports success and releases the textures, the key map, every staging surface and
    // the software buffer.
    EXPECT_TRUE(painter.init(nullptr));
    EXPECT_FALSE(painter.accelerated);
    EXPECT_TRUE(painter.textures.empty());
    EXPECT_TRUE(painter.keyMap.empty());
    for (RenderSurface* s : painter.staging)
        EXPECT_EQ(s, nullptr);
    EXPECT_EQ(painter.bufferPixels, nullptr);
}

TEST_F(PainterTest, binding_shows_the_cursor_and_presents_four_times)
{
    RecordingDriver driver(41);
    RecordingSurface cursor(64, 64, SURFACE_CURSOR);
    driver.cursorSurface = &cursor;
    driver.cursorShown = true;
    InGamePainterEnvironment painter;
    ASSERT_TRUE(painter.init(&driver));
    std::vector<std::string> frame;
    for (const std::string& c : driver.calls)
        if (c == "showCursor 1" || c == "performSwap")
            frame.push_back(c);
    // The cursor is shown again before each of the four presents, not only once.
    EXPECT_THAT(frame, ElementsAre("showCursor 1", "performSwap", "showCursor 1", "performSwap", "showCursor 1",
                                   "performSwap", "showCursor 1", "performSwap"));
}

struct UploadCase {
    int32_t width;
    int32_t height;
};

// Staging surface 0 is first filled with 0x1234 so that rows the upload leaves alone stay visible.
// For 200 x 50, 128 columns and 50 rows are copied, row 50 is cleared and rows 51 to 127 keep
// 0x1234; for 44 x 1, columns 44 to 127 of row 0 and all of row 1 are zero.
TEST_F(PainterTest, upload_copies_at_most_128_by_128_and_clears_the_rest_of_each_row_and_one_row_below)
{
    for (UploadCase c : {UploadCase{200, 50}, UploadCase{64, 128}, UploadCase{128, 128}, UploadCase{44, 1}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        RecordingDriver driver(41);
        InGamePainterEnvironment painter;
        ASSERT_TRUE(painter.init(&driver));
        auto* stagingSurface = static_cast<RecordingSurface*>(painter.staging[0]);
        std::fill(stagingSurface->pixels.begin(), stagingSurface->pixels.end(), uint16_t(0x1234));
        auto pixels = numberedPixels(c.width, c.height);
        SurfaceDesc image = makeArgb4444Desc(c.width, c.height, pixels.data());
        auto* texture = static_cast<RecordingSurface*>(painter.loadImage(makeImageKey(0x107, 1), image));
        ASSERT_NE(texture, nullptr);
        ASSERT_EQ(driver.copies.size(), 1u);
        // The first upload goes through the first staging surface of the ring.
        EXPECT_EQ(driver.copies[0].source, stagingSurface);
        int32_t columns = std::min(c.width, 128);
        int32_t rows = std::min(c.height, 128);
        for (int32_t y = 0; y < 128; ++y) {
            for (int32_t x = 0; x < 128; ++x) {
                uint16_t expected = y < rows ? (x < columns ? numbered(x, y) : 0) : y == rows ? 0 : 0x1234;
                ASSERT_EQ(texture->pixels[size_t(y) * 128 + x], expected) << x << "," << y;
            }
        }
    }
}

// 300 columns split into tiles of 128, 128 and 44, each cached under its own key with row 0 and
// the tile's column index.
TEST_F(PainterTest, a_300_pixel_picture_is_three_tiles_the_last_44_wide)
{
    RecordingDriver driver(41);
    InGamePainterEnvironment painter;
    ASSERT_TRUE(painter.init(&driver));
    painter.setClip(Rect{0, 0, 1024, 768}, 0);
    auto pixels = numberedPixels(300, 10);
    SurfaceDesc picture = makeArgb4444Desc(300, 10, pixels.data());
    painter.drawImage(FloatRect{0, 0, 300, 10}, 0x107, 9, picture, Rect{0, 0, 300, 10}, 0xFFFF);
    ASSERT_EQ(driver.primitives.size(), 3u);
    EXPECT_EQ(painter.keyMap.size(), 3u);
    for (uint32_t column = 0; column < 3; ++column)
        EXPECT_NE(painter.findTexture(makeImageKey(0x107, 9, 0, column)), nullptr);
    auto* last = static_cast<RecordingSurface*>(painter.findTexture(makeImageKey(0x107, 9, 0, 2)));
    for (int32_t x = 0; x < 128; ++x)
        EXPECT_EQ(last->pixels[size_t(5) * 128 + x], x < 44 ? pixels[size_t(5) * 300 + 256 + x] : 0) << x;
    // The last tile's quad spans its 44 pixels: u from 0 to 44/128.
    const auto& v = driver.primitives[2].vertices;
    // Quad corners sit half a pixel before the pixel edges: the tile starts at 256 and ends at
    // 300, giving 255.5 and 299.5.
    EXPECT_FLOAT_EQ(v[0].x, 255.5f);
    EXPECT_FLOAT_EQ(v[1].x, 299.5f);
    EXPECT_FLOAT_EQ(v[1].u, 44.0f / 128);
    // The picture's 10 rows cover 10/128 of the texture height.
    EXPECT_FLOAT_EQ(v[3].v, 10.0f / 128);
}

// The destination is offset by the clip origin and half a pixel: 10 + 100 - 0.5 = 109.5 and 20 +
// 50 - 0.5 = 69.5, ending at 10 + 64 + 100 - 0.5 = 173.5 and 20 + 32 + 50 - 0.5 = 101.5.
TEST_F(PainterTest, part_of_a_tile_draws_that_part_but_caches_the_whole_tile)
{
    RecordingDriver driver(41);
    InGamePainterEnvironment painter;
    ASSERT_TRUE(painter.init(&driver));
    painter.setClip(Rect{100, 50, 400, 400}, 0);
    auto pixels = numberedPixels(128, 128);
    SurfaceDesc picture = makeArgb4444Desc(128, 128, pixels.data());
    painter.drawImage(FloatRect{10, 20, 64, 32}, 0x107, 2, picture, Rect{32, 16, 32, 16}, 0x8FFF);
    ASSERT_EQ(driver.primitives.size(), 1u);
    const auto& v = driver.primitives[0].vertices;
    EXPECT_EQ(driver.primitives[0].format, VERTEX_FORMAT_TEXTURED);
    EXPECT_FLOAT_EQ(v[0].x, 109.5f);
    EXPECT_FLOAT_EQ(v[0].y, 69.5f);
    EXPECT_FLOAT_EQ(v[3].x, 173.5f);
    EXPECT_FLOAT_EQ(v[3].y, 101.5f);
    // The source rectangle maps to texture coordinates: columns 32 to 64 give u 0.25 to 0.5, rows
    // 16 to 32 give v 0.125 to 0.25.
    EXPECT_FLOAT_EQ(v[0].u, 0.25f);
    EXPECT_FLOAT_EQ(v[3].u, 0.5f);
    EXPECT_FLOAT_EQ(v[0].v, 0.125f);
    EXPECT_FLOAT_EQ(v[3].v, 0.25f);
    // The ARGB4444 colour 0x8FFF widens to 32 bits by doubling each nibble.
    EXPECT_EQ(v[0].colour, 0x88FFFFFFu);
    auto* texture = static_cast<RecordingSurface*>(driver.primitives[0].texture);
    // Although only a quarter of it is drawn, the texture holds all 128 x 128 pixels.
    EXPECT_EQ(texture->pixels, pixels);
}

// Key 1 is loaded, then reloaded before each of 40 new keys, so it is always the most recently
// used; 41 loads fill the 41 slots and nextSlot wraps to 0.
TEST_F(PainterTest, replacement_is_first_in_first_out_regardless_of_use)
{
    RecordingDriver driver(41);
    InGamePainterEnvironment painter;
    ASSERT_TRUE(painter.init(&driver));
    std::vector<uint16_t> pixels(16 * 16, 0xF123);
    SurfaceDesc image = makeArgb4444Desc(16, 16, pixels.data());
    RenderSurface* first = painter.loadImage(makeImageKey(0x107, 1), image);
    for (uint32_t id = 2; id <= 41; ++id) {
        EXPECT_EQ(painter.loadImage(makeImageKey(0x107, 1), image), first);  // a hit costs no copy
        painter.loadImage(makeImageKey(0x107, id), image);
    }
    EXPECT_EQ(driver.copies.size(), 41u);
    EXPECT_EQ(painter.nextSlot, 0u);
    // The 42nd key takes slot 0 and its surface, evicting key 1 despite its recent use, while key
    // 2 in slot 1 stays.
    painter.loadImage(makeImageKey(0x107, 42), image);
    EXPECT_EQ(painter.findTexture(makeImageKey(0x107, 1)), nullptr);
    EXPECT_EQ(painter.findTexture(makeImageKey(0x107, 42)), first);
    EXPECT_NE(painter.findTexture(makeImageKey(0x107, 2)), nullptr);
    EXPECT_EQ(painter.keyMap.size(), 41u);
    // The staging ring has 16 surfaces, used in turn.
    EXPECT_EQ(driver.copies[16].source, driver.copies[0].source);
    EXPECT_NE(driver.copies[15].source, driver.copies[0].source);
}

// The range from id 4 to id 4 + 0xFFFF covers both of id 4's sub-keys, (0, 0) and (1, 2), but
// neither id 5 nor id 3's highest sub-key.
TEST_F(PainterTest, discard_images_forgets_one_resource_range_only)
{
    RecordingDriver driver(41);
    InGamePainterEnvironment painter;
    ASSERT_TRUE(painter.init(&driver));
    std::vector<uint16_t> pixels(16 * 16, 0xF123);
    SurfaceDesc image = makeArgb4444Desc(16, 16, pixels.data());
    for (ImageKey key : {makeImageKey(0x107, 4, 0, 0), makeImageKey(0x107, 4, 1, 2), makeImageKey(0x107, 5),
                         makeImageKey(0x107, 3, 0xFF, 0xFF)})
        painter.loadImage(key, image);
    EXPECT_TRUE(painter.discardImages(makeImageKey(0x107, 4), makeImageKey(0x107, 4) + 0xFFFF));
    EXPECT_EQ(painter.findTexture(makeImageKey(0x107, 4)), nullptr);
    EXPECT_EQ(painter.findTexture(makeImageKey(0x107, 4, 1, 2)), nullptr);
    EXPECT_NE(painter.findTexture(makeImageKey(0x107, 5)), nullptr);
    EXPECT_NE(painter.findTexture(makeImageKey(0x107, 3, 0xFF, 0xFF)), nullptr);
    // Of 41 slots, two keys remain after the discard, so 39 are empty.
    EXPECT_EQ(std::count(painter.slotKeys.begin(), painter.slotKeys.end(), ImageKey(0)), 39);
    size_t copies = driver.copies.size();
    painter.loadImage(makeImageKey(0x107, 4), image);
    // A discarded key is gone from the cache: loading it again uploads.
    EXPECT_EQ(driver.copies.size(), copies + 1);
}

// Five draws of differing opacity and texturing produce only seven state calls, because a state is
// set only when it differs from the value last set; repeated draws with the same needs add
// nothing.
TEST_F(PainterTest, states_switch_only_on_change_in_order)
{
    RecordingDriver driver(41);
    InGamePainterEnvironment painter;
    ASSERT_TRUE(painter.init(&driver));
    painter.setClip(Rect{0, 0, 1024, 768}, 0);
    std::vector<uint16_t> pixels(16 * 16, 0xF123);
    SurfaceDesc image = makeArgb4444Desc(16, 16, pixels.data());
    driver.calls.clear();
    painter.fillRect(FloatRect{0, 0, 4, 4}, 0xF00F);
    painter.fillRect(FloatRect{0, 0, 4, 4}, 0x800F);
    painter.drawImage(FloatRect{0, 0, 16, 16}, 0x107, 1, image, Rect{0, 0, 16, 16}, 0x7FFF);
    painter.drawImage(FloatRect{0, 0, 16, 16}, 0x107, 1, image, Rect{0, 0, 16, 16}, 0xFFFF);
    painter.fillRect(FloatRect{0, 0, 4, 4}, 0xF00F);
    std::vector<std::string> states;
    for (const std::string& c : driver.calls)
        if (c.rfind("set", 0) == 0)
            states.push_back(c);
    // The driver starts from all-false, 0 and 0.
    EXPECT_THAT(states, ElementsAre("setDestAlphaBlend 1", "setColorOperation 2", "setAlphaOperation 2",
                                    "setSourceAlphaBlend 1", "setSourceAlphaBlend 0", "setColorOperation 0",
                                    "setAlphaOperation 0"));
}

TEST_F(PainterTest, clip_keeps_the_unclipped_origin_and_switches_viewport_and_filter)
{
    RecordingDriver driver(41);
    InGamePainterEnvironment painter;
    ASSERT_TRUE(painter.init(&driver));
    driver.calls.clear();
    // The clip is cut to the 1024 x 768 screen: x from -10 to 90 gives width 90, y from 700 to 768
    // gives height 68. The origin keeps the unclipped corner, so drawing stays placed relative to
    // it.
    painter.setClip(Rect{-10, 700, 100, 100}, CLIP_VIEWPORT | CLIP_BILINEAR);
    EXPECT_EQ(painter.clip, (Rect{0, 700, 90, 68}));
    EXPECT_EQ(painter.origin, (Point<int32_t>{-10, 700}));
    painter.setClipAt(Point<int32_t>{5, 6}, Rect{0, 0, 10, 10}, 0);
    painter.setClip(Rect{0, 0, 10, 10}, 0);
    // The viewport is set only when it changes, the clipped one and then back to the full screen,
    // while the filter hint and bilinear filter are sent on each clip change even with unchanged
    // values.
    EXPECT_THAT(driver.calls, ElementsAre("setViewport", "setBilinearFilter 1", "setViewport", "setFilterHint 0",
                                          "setBilinearFilter 0", "setFilterHint 0", "setBilinearFilter 0"));
    EXPECT_THAT(driver.viewports, ElementsAre(Rect{0, 700, 90, 68}, Rect{0, 0, 1024, 768}));
    EXPECT_EQ(painter.origin, (Point<int32_t>{0, 0}));
}

// Coloured strips are offset by the clip origin alone, without the half-pixel shift textured quads
// get: (1, 2) becomes (101, 202) and the far corner (4, 6) becomes (104, 206).
TEST_F(PainterTest, fill_and_frame_draw_strips_relative_to_the_origin)
{
    RecordingDriver driver(41);
    InGamePainterEnvironment painter;
    ASSERT_TRUE(painter.init(&driver));
    painter.setClip(Rect{100, 200, 50, 50}, 0);
    painter.fillRect(FloatRect{1, 2, 3, 4}, 0x8F0F);
    ASSERT_EQ(driver.primitives.size(), 1u);
    const auto& v = driver.primitives[0].vertices;
    EXPECT_EQ(driver.primitives[0].format, VERTEX_FORMAT_COLOURED);
    EXPECT_EQ(driver.primitives[0].texture, nullptr);
    EXPECT_FLOAT_EQ(v[0].x, 101);
    EXPECT_FLOAT_EQ(v[0].y, 202);
    EXPECT_FLOAT_EQ(v[1].x, 104);
    EXPECT_FLOAT_EQ(v[2].y, 206);
    // 0x8F0F widens nibble by nibble to 0x88FF00FF.
    EXPECT_EQ(v[0].colour, 0x88FF00FFu);
    EXPECT_FLOAT_EQ(v[0].rhw, 1);
    driver.primitives.clear();
    painter.drawFrame(FloatRect{7, 7, 1, 1}, 0xFFFF);
    // A frame is drawn as four strips; for a 1 x 1 frame all four cover the same pixel, from (107,
    // 107) to (108, 108).
    ASSERT_EQ(driver.primitives.size(), 4u);
    for (const auto& p : driver.primitives) {
        EXPECT_FLOAT_EQ(p.vertices[0].x, 107);
        EXPECT_FLOAT_EQ(p.vertices[3].y, 208);
    }
}

TEST_F(PainterTest, without_acceleration_nothing_draws_and_the_buffer_is_copied_each_frame)
{
    // The false makes the recording driver unaccelerated, so binding allocates a 16-bit buffer
    // instead of textures: 320 pixels of 2 bytes give the pitch of 640.
    RecordingDriver driver(41, false);
    InGamePainterEnvironment painter;
    painter.setDisplaySize(320, 200);
    ASSERT_TRUE(painter.init(&driver));
    ASSERT_NE(painter.bufferPixels, nullptr);
    EXPECT_EQ(painter.bufferPitch, 640);
    EXPECT_TRUE(painter.textures.empty());
    painter.setClip(Rect{0, 0, 320, 200}, CLIP_VIEWPORT);
    std::vector<uint16_t> pixels(16 * 16, 0xF123);
    SurfaceDesc image = makeArgb4444Desc(16, 16, pixels.data());
    EXPECT_EQ(painter.fillRect(FloatRect{0, 0, 10, 10}, 0xFFFF), 0);
    painter.drawFrame(FloatRect{0, 0, 10, 10}, 0xFFFF);
    painter.drawImage(FloatRect{0, 0, 16, 16}, 0x107, 1, image, Rect{0, 0, 16, 16}, 0xFFFF);
    EXPECT_FALSE(painter.discardImages(0, ~0ull));
    EXPECT_TRUE(driver.primitives.empty());
    EXPECT_TRUE(driver.callsStartingWith("setViewport").empty());
    // None of the draws wrote into the buffer or reached the driver; the buffer stays all zero.
    EXPECT_TRUE(std::all_of(painter.bufferPixels, painter.bufferPixels + 320 * 200, [](uint16_t p) { return p == 0; }));
    // update copies the whole buffer to the screen once.
    painter.update();
    ASSERT_EQ(driver.screenCopies.size(), 1u);
    EXPECT_EQ(driver.screenCopies[0].pixels, painter.bufferPixels);
    EXPECT_EQ(driver.screenCopies[0].rect, (Rect{0, 0, 320, 200}));
    // Two loads give the same stand-in, describing the second picture.
    std::vector<uint16_t> other(8 * 4, 0xF000);
    // Every load returns the one shared surface, and locking it describes the picture last loaded:
    // 8 wide, with its pixels.
    RenderSurface* a = painter.loadImage(makeImageKey(0x107, 1), image);
    RenderSurface* b = painter.loadImage(makeImageKey(0x107, 2), makeArgb4444Desc(8, 4, other.data()));
    EXPECT_EQ(a, b);
    SurfaceDesc described;
    ASSERT_TRUE(b->lock(&described));
    EXPECT_EQ(described.pixels, other.data());
    EXPECT_EQ(described.width, 8);
}

TEST_F(PainterTest, the_water_tile_is_refreshed_once_when_flagged_into_its_own_texture_and_only_when_it_changed)
{
    // The hooks are captureless lambdas, so the state they change lives in statics, reset here
    // since each run of the test reuses them.
    static bool pending = false;
    static int refreshed = 0;
    static uint16_t step = 0;
    static std::vector<uint16_t> pixels;
    pending = false, refreshed = 0, step = 0;
    pixels.assign(16 * 16, 0xF123);
    PainterEnvironmentHooks hooks;
    hooks.waterRefreshPending = [] { return pending; };
    hooks.refreshWater = [] {
        ++refreshed;
        pending = false;
        pixels[5] = uint16_t(0xF000 + step);
    };
    setPainterEnvironmentHooks(hooks);
    RecordingDriver driver(41);
    InGamePainterEnvironment painter;
    ASSERT_TRUE(painter.init(&driver));
    SurfaceDesc image = makeArgb4444Desc(16, 16, pixels.data());
    ImageKey water = makeImageKey(IMAGE_KIND_WATER, 0);
    // The first load uploads the picture once.
    RenderSurface* first = painter.loadImage(water, image);
    step = 1;
    pending = true;
    // A pending flag makes the next load call refreshWater, which clears the flag and changes one
    // pixel; the changed picture is uploaded into the same texture, and the second load finds
    // nothing pending.
    EXPECT_EQ(painter.loadImage(water, image), first);
    EXPECT_EQ(painter.loadImage(water, image), first);
    EXPECT_EQ(refreshed, 1);
    ASSERT_EQ(driver.copies.size(), 2u);
    EXPECT_EQ(driver.copies[1].destination, first);
    // A refresh that renders the same picture uploads nothing.
    pending = true;
    EXPECT_EQ(painter.loadImage(water, image), first);
    EXPECT_EQ(refreshed, 2);
    EXPECT_EQ(driver.copies.size(), 2u);
    // A new step changes the pixel, so this refresh uploads once more, still into the first
    // texture.
    step = 2;
    pending = true;
    painter.loadImage(water, image);
    EXPECT_EQ(driver.copies.size(), 3u);
    EXPECT_EQ(painter.findTexture(water), first);
    setPainterEnvironmentHooks({});
}

// Constructing a second painter environment while one exists ends the process with exit code 1 and
// an "Internal Error" message.
TEST(PainterDeathTest, a_second_context_ends_the_process_with_code_1)
{
    setenv("ZK3_HEADLESS", "1", 1);
    EXPECT_EXIT(
        {
            InGamePainterEnvironment first;
            InGamePainterEnvironment second;
        },
        ::testing::ExitedWithCode(1), "Internal Error");
}

} // namespace
