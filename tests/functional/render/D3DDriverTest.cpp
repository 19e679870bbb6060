/*
 * Drives a 64 by 64, 16-bit driver and reads its RGB565 screen back to check blending, texture
 * sampling, the viewport, surface kinds, the texture budget, cursor conversion and cursor drawing,
 * and then the frame-rate ring. The fixture builds a fresh window and driver for each test.
 * Textures are filled through a staging surface and copied in, quads are placed in screen pixels,
 * and results are read through lockScreen. Expected colours come from the fixtures' 4444 and 565
 * converters and are compared within one RGB565 step. The cursor tests set the driver's cursor
 * fields directly and inspect the device's front buffer after swaps.
 */
#include "functional/render/D3DDriver.h"
#include "functional/render/Vertex.h"
#include "platform/GraphicsDevice.h"
#include "platform/Window.h"

#include "fixtures/Rgb565.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

class D3DDriverTest : public ::testing::Test {
protected:
    // The environment variable and the global flag are set before the window and driver are made,
    // so each test starts from the same setting whatever an earlier test left.
    void SetUp() override
    {
        setenv("ZK3_HEADLESS", "1", 1);
        agpForcedOff = false;
        window = std::make_unique<platform::Window>("test", 64, 64, false, true);
        // createD3DDriver returns the base type, and the cast gives the tests the driver's own
        // state and methods. A null result fails the test here rather than crashing later.
        driver.reset(static_cast<D3DDriver*>(createD3DDriver(window.get(), nullptr, DisplaySettings{64, 64, 16, true}, nullptr)));
        ASSERT_NE(driver, nullptr) << "no OpenGL 2.1 device";
    }
    void TearDown() override
    {
        // Textures go first, so each one is destroyed while the driver that made it still exists.
        textures.clear();
        driver.reset();
    }

    // A 128 x 128 texture whose left half is `left` and right half `right`.
    RenderSurface* texture(uint16_t left, uint16_t right)
    {
        // The staging surface is filled on the CPU and dropped on return. Only the texture it is
        // copied into is kept, owned by textures until TearDown.
        std::unique_ptr<RenderSurface> staging(driver->createSurface(128, 128, SURFACE_STAGING));
        SurfaceDesc desc;
        EXPECT_TRUE(staging->lock(&desc));
        auto* p = static_cast<uint16_t*>(desc.pixels);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                p[y * 128 + x] = x < 64 ? left : right;
        staging->unlock();
        textures.emplace_back(driver->createSurface(128, 128, SURFACE_TEXTURE));
        driver->copySurface(textures.back().get(), staging.get());
        return textures.back().get();
    }

    void fillScreen(uint16_t colour)
    {
        SurfaceDesc screen;
        ASSERT_TRUE(driver->lockScreen(&screen));
        auto* p = static_cast<uint16_t*>(screen.pixels);
        // Filling width * height words treats the screen as packed rows, as pixel() does when it
        // reads back.
        std::fill(p, p + screen.width * screen.height, colour);
        driver->unlockScreen();
    }

    uint16_t pixel(int x, int y)
    {
        SurfaceDesc screen;
        EXPECT_TRUE(driver->lockScreen(&screen));
        uint16_t value = static_cast<uint16_t*>(screen.pixels)[y * screen.width + x];
        driver->unlockScreen();
        return value;
    }

    // A quad over pixels 8..23 in both directions, as the drawing context places them.
    void quad(uint32_t colour, RenderSurface* surface, float u0 = 0, float u1 = 1)
    {
        // Vertices run top-left, top-right, bottom-left, bottom-right. u runs from u0 to u1 across
        // and v from 0 to 1 down, so with u from 0 to 1 a texture's two halves show side by side.
        TexturedVertex v[4] = {{7.5f, 7.5f, 0, 1, colour, u0, 0},
                               {23.5f, 7.5f, 0, 1, colour, u1, 0},
                               {7.5f, 23.5f, 0, 1, colour, u0, 1},
                               {23.5f, 23.5f, 0, 1, colour, u1, 1}};
        driver->drawPrimitive(VERTEX_FORMAT_TEXTURED, v, 4, surface);
    }

    std::unique_ptr<platform::Window> window;
    std::unique_ptr<D3DDriver> driver;
    std::vector<std::unique_ptr<RenderSurface>> textures;
};

// The blend the states describe: the stage gives a colour and an alpha, the
// alpha test drops alpha below 16/255, the source is scaled by its alpha or
// taken whole, the screen kept by the inverse alpha or dropped.
struct StateCase {
    const char* name;
    // These choose whether the source is scaled by alpha and whether the screen is kept by the
    // inverse alpha.
    bool sourceAlpha, destAlpha;
    // 0 takes the vertex colour, 1 the texel and 2 their product, as pick models below.
    int32_t colourOp, alphaOp;
    uint16_t texel;   // ARGB4444, the whole texture
    uint16_t colour;  // ARGB4444 vertex colour
};

TEST_F(D3DDriverTest, each_state_blends_as_its_formula_within_one_rgb565_step)
{
    const uint16_t background = 0x0400 | 0x001F;  // green 32/63, blue full
    // Each case uses a uniform texture, so the sampled texel is the same wherever pixel (16, 16)
    // lands inside the quad.
    StateCase cases[] = {
        {"fill, translucent", false, true, 0, 0, 0xF000, 0x8F00},
        {"picture, opaque colour", false, true, 2, 2, 0x848C, 0xFFFF},
        {"picture, translucent colour", true, true, 2, 2, 0xF48C, 0x8FFF},
        {"picture, translucent colour and texel", true, true, 2, 2, 0xAC84, 0x9F8F},
        {"alpha test, texel alpha 0", false, true, 2, 2, 0x0FFF, 0xFFFF},
        {"alpha test, texel alpha 1", false, true, 2, 2, 0x1F00, 0xFFFF},
        {"operation 0, vertex colour", false, false, 0, 0, 0xF0F0, 0xF00F},
        {"operation 1, texture", false, false, 1, 1, 0xF0F0, 0xF00F},
        {"operation 2, modulate", false, false, 2, 2, 0xF8C4, 0xFF8C},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        fillScreen(background);
        // A new texture is made for each case, and all of them stay in textures until TearDown.
        RenderSurface* t = texture(c.texel, c.texel);
        driver->setSourceAlphaBlend(c.sourceAlpha);
        driver->setDestAlphaBlend(c.destAlpha);
        driver->setColorOperation(c.colourOp);
        driver->setAlphaOperation(c.alphaOp);
        quad(argb4444ToArgb8888(c.colour), t);
        Rgb texel = of4444(c.texel), colour = of4444(c.colour), bg = of565(background);
        auto pick = [&](int32_t op, double tv, double cv) { return op == 0 ? cv : op == 1 ? tv : tv * cv; };
        // a is the alpha the stage outputs. With alphaOp 2 it is texel alpha times vertex alpha,
        // so a texel alpha of 0 gives 0 whatever the vertex alpha.
        double a = pick(c.alphaOp, alphaOf4444(c.texel), alphaOf4444(c.colour));
        Rgb source{pick(c.colourOp, texel.r, colour.r), pick(c.colourOp, texel.g, colour.g),
                   pick(c.colourOp, texel.b, colour.b)};
        // With sourceAlpha false the source is taken whole (sf = 1), and with destAlpha false the
        // screen is dropped (df = 0). The last three cases therefore expect the stage output
        // alone.
        double sf = c.sourceAlpha ? a : 1, df = c.destAlpha ? 1 - a : 0;
        // 16/255 is about 0.063. Any a below it drops the pixel and leaves the background, as the
        // texel-alpha-0 case expects.
        Rgb expected = a < 16 / 255.0 ? bg
                                      : Rgb{source.r * sf + bg.r * df, source.g * sf + bg.g * df, source.b * sf + bg.b * df};
        // near565 allows one RGB565 step of rounding between the double formula and the device.
        EXPECT_TRUE(near565(pixel(16, 16), expected));
        EXPECT_EQ(pixel(4, 4), background);  // outside the quad
    }
}

TEST_F(D3DDriverTest, wrap_clamp_point_and_linear_sample_as_set)
{
    // In ARGB4444, a is opaque red and b is opaque blue. texture(a, b) puts a in texels 0 to 63
    // and b in texels 64 to 127.
    const uint16_t a = 0xFF00, b = 0xF00F;
    struct Case {
        const char* name;
        bool wrap, linear;
        float u1;
        Rgb expected;
    } cases[] = {
        // Pixel 16 lies 8.5/16 across the quad.
        {"wrap", true, false, 2.0f, of4444(a)},
        {"clamp", false, false, 2.0f, of4444(b)},
        {"point", false, false, 0.9375f, of4444(a)},
        {"linear", false, true, 0.9375f, Rgb{0.75, 0, 0.25}},
    };
    // With u1 = 2, pixel 16 samples u = 8.5/16 * 2 = 1.0625. Wrapping gives 0.0625, which is in a,
    // and clamping gives 1, which is in b. With u1 = 0.9375 it samples 0.498 of 128 texels, which
    // is position 63.75. Point sampling picks texel 63 (a), and linear filtering mixes texels 63
    // and 64 to give 0.75 a and 0.25 b.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderSurface* t = texture(a, b);
        driver->setSourceAlphaBlend(false);
        driver->setDestAlphaBlend(false);
        // Operation 1 for colour and alpha, with both blends off, writes the sampled texel alone,
        // so the pixel shows only what the sampler gave.
        driver->setColorOperation(1);
        driver->setAlphaOperation(1);
        driver->setTextureWrap(c.wrap);
        driver->setBilinearFilter(c.linear);
        quad(0xFFFFFFFF, t, 0, c.u1);
        EXPECT_TRUE(near565(pixel(16, 16), c.expected));
    }
}

TEST_F(D3DDriverTest, the_viewport_limits_drawing_and_zero_size_changes_nothing)
{
    fillScreen(0);
    driver->setViewport(Rect{16, 16, 8, 8});
    // This zero-width viewport must leave the 8 by 8 one in force, which the pixels below check.
    driver->setViewport(Rect{0, 0, 0, 64});
    driver->setDestAlphaBlend(false);
    // Operation 0 draws the white vertex colour, which reads back as 0xFFFF.
    driver->setColorOperation(0);
    driver->setAlphaOperation(0);
    // Corners at -0.5 and 63.5 cover every pixel of the screen, so any pixel still 0 was cut by
    // the viewport.
    ColouredVertex v[4] = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFF},
                           {63.5f, -0.5f, 0, 1, 0xFFFFFFFF},
                           {-0.5f, 63.5f, 0, 1, 0xFFFFFFFF},
                           {63.5f, 63.5f, 0, 1, 0xFFFFFFFF}};
    driver->drawPrimitive(VERTEX_FORMAT_COLOURED, v, 4, nullptr);
    EXPECT_EQ(pixel(16, 16), 0xFFFF);
    EXPECT_EQ(pixel(23, 23), 0xFFFF);
    // Pixels 15 and 24 lie just outside the rectangle's pixels 16 to 23.
    EXPECT_EQ(pixel(15, 16), 0);
    EXPECT_EQ(pixel(24, 23), 0);
    // Restoring the full viewport lets the same quad reach the corner.
    driver->setViewport(Rect{0, 0, 64, 64});
    driver->drawPrimitive(VERTEX_FORMAT_COLOURED, v, 4, nullptr);
    EXPECT_EQ(pixel(0, 0), 0xFFFF);
}

TEST_F(D3DDriverTest, surfaces_by_kind_and_the_texture_budget)
{
    // Kinds outside 0 to 3 give no surface.
    for (int32_t kind : {4, -1})
        EXPECT_EQ(driver->createSurface(64, 64, kind), nullptr);
    // Each kind from 0 to 3 maps to a type code and a 16-bit format. Kinds 0 and 3 carry a 4-bit
    // alpha mask, while 1 and 2 have none.
    struct Case {
        int32_t kind, typeCode, bits;
        uint32_t alphaMask;
    } cases[] = {{0, 1, 16, 0xF000}, {1, 3, 16, 0}, {2, 4, 16, 0}, {3, 2, 16, 0xF000}};
    for (const Case& c : cases) {
        std::unique_ptr<RenderSurface> s(driver->createSurface(64, 64, c.kind));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(static_cast<TypedSurface*>(s.get())->getKind(), c.typeCode);
        SurfaceDesc d;
        ASSERT_TRUE(s->lock(&d));
        EXPECT_EQ(d.bitsPerPixel, c.bits);
        EXPECT_EQ(d.alphaMask, c.alphaMask);
        s->unlock();
    }
    // The device's budget of 1,024 ends the drawing context's texture loop.
    std::vector<std::unique_ptr<RenderSurface>> all;
    // Textures are taken until creation fails. ASSERT_LE stops the loop if no budget ends it, and
    // the unique_ptrs free every texture afterwards.
    while (RenderSurface* s = driver->createSurface(128, 128, SURFACE_TEXTURE)) {
        all.emplace_back(s);
        ASSERT_LE(all.size(), 1024u);
    }
    EXPECT_EQ(all.size(), 1024u);
}

TEST_F(D3DDriverTest, cursor_conversion_keys_alpha_below_8_to_black)
{
    std::unique_ptr<RenderSurface> staging(driver->createSurface(64, 64, SURFACE_STAGING));
    std::unique_ptr<RenderSurface> cursor(driver->createSurface(64, 64, SURFACE_CURSOR));
    SurfaceDesc in;
    ASSERT_TRUE(staging->lock(&in));
    auto* p = static_cast<uint16_t*>(in.pixels);
    p[0] = 0x8F00;
    p[1] = 0x7FFF;
    p[2] = 0xFF0F;
    p[3] = 0xF0F0;
    staging->unlock();
    // Copying into a cursor converts ARGB4444 to RGB565. An alpha of 8 or more keeps the colour,
    // with each 4-bit channel widened to its full field, and an alpha below 8 gives 0. So 0x8F00
    // becomes 0xF800, while 0x7FFF becomes 0 despite its white colour.
    driver->copySurface(cursor.get(), staging.get());
    driver->copySurface(staging.get(), cursor.get());  // the wrong way round does nothing
    SurfaceDesc out;
    ASSERT_TRUE(cursor->lock(&out));
    auto* q = static_cast<uint16_t*>(out.pixels);
    EXPECT_EQ(q[0], 0xF800);
    EXPECT_EQ(q[1], 0);
    EXPECT_EQ(q[2], 0xF81F);
    EXPECT_EQ(q[3], 0x07E0);
    cursor->unlock();
}

TEST_F(D3DDriverTest, cursor_is_cut_at_the_edges_and_moving_it_over_a_presented_frame_leaves_no_trail)
{
    std::unique_ptr<RenderSurface> cursor(driver->createSurface(64, 64, SURFACE_CURSOR));
    SurfaceDesc c;
    ASSERT_TRUE(cursor->lock(&c));
    auto* p = static_cast<uint16_t*>(c.pixels);
    for (int i = 0; i < 64 * 64; ++i)
        p[i] = (i % 64) >= 32 && (i / 64) >= 32 ? 0x07E0 : 0xF81F;  // green lower-right quarter, keyed elsewhere
    cursor->unlock();
    fillScreen(0x001F);
    // The cursor state is set directly, and showCursor(true) then draws the cursor into the back
    // buffer that pixel() reads.
    driver->cursorSurface = cursor.get();
    driver->cursorShown = true;
    driver->cursorX = 0;
    driver->cursorY = 0;
    driver->showCursor(true);
    // Only the lower-right quarter, at the top-left corner.
    EXPECT_EQ(pixel(0, 0), 0x07E0);
    // Cursor pixel (32, 32) lands on the cursor position, so the green quarter covers screen
    // pixels 0 to 31 and pixel 32 keeps the blue fill.
    EXPECT_EQ(pixel(31, 31), 0x07E0);
    EXPECT_EQ(pixel(32, 32), 0x001F);
    driver->performSwap();
    // The back buffer is clean again; the visible frame has the cursor.
    EXPECT_EQ(pixel(0, 0), 0x001F);
    EXPECT_EQ(driver->graphicsDevice()->front()[0], 0x07E0);
    // After the swap, each move redraws on the visible frame. The last move lands at (35, 25), so
    // the green quarter spans x 35 to 66 and y 25 to 56, cut at 63, and every earlier place must
    // show blue again.
    for (int step = 1; step <= 5; ++step)
        driver->setCursorPosition(step * 7, step * 5);
    const std::vector<uint16_t>& front = driver->graphicsDevice()->front();
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            bool under = x >= 35 && x < 67 && y >= 25 && y < 57;
            ASSERT_EQ(front[size_t(y) * 64 + x], under ? 0x07E0 : 0x001F) << x << "," << y;
        }
    driver->setCursorPosition(100, 100);  // 32 or more beyond the edge: nothing drawn
    EXPECT_EQ(driver->graphicsDevice()->front()[size_t(63) * 64 + 63], 0x001F);
    // This is cleared before cursor is destroyed at the end of the test, so the driver is not left
    // pointing at a freed surface.
    driver->cursorSurface = nullptr;
}

// The mouse moving between frames: the cursor is taken off the visible
// frame and drawn at its new place there, over a frame with a different
// colour in every pixel, so that a pixel restored wrong or left behind
// shows. Only the cursor's square may travel between the CPU and the
// visible frame, never the whole frame.
TEST(D3DDriverCursor, moving_between_frames_shows_the_cursor_leaves_no_trail_and_copies_only_its_square)
{
    constexpr int Width = 640, Height = 480;
    setenv("ZK3_HEADLESS", "1", 1);
    agpForcedOff = false;
    platform::Window window("test", Width, Height, false, true);
    std::unique_ptr<D3DDriver> driver(
        static_cast<D3DDriver*>(createD3DDriver(&window, nullptr, DisplaySettings{Width, Height, 16, true}, nullptr)));
    ASSERT_NE(driver, nullptr) << "no OpenGL 2.1 device";
    // Values stay below 0xF81F, so the frame never holds the key or the arrow colour 0xFFFF. Any
    // leftover cursor pixel therefore differs from the frame.
    auto frameAt = [](int x, int y) { return uint16_t((x * 7 + y * 131) % 0xF81F); };
    SurfaceDesc screen;
    ASSERT_TRUE(driver->lockScreen(&screen));
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            static_cast<uint16_t*>(screen.pixels)[y * Width + x] = frameAt(x, y);
    driver->unlockScreen();
    // An arrow: a triangle whose rows grow to the right, keyed beside it.
    constexpr uint16_t Key = 0xF81F, Arrow = 0xFFFF;
    // Cursor pixel (32, 32) is the tip, and row y reaches (y - 32) / 2 pixels to the right of it,
    // so row 63 covers x 32 to 47.
    auto arrowAt = [](int x, int y) { return x >= 32 && y >= 32 && x - 32 <= (y - 32) / 2; };
    std::unique_ptr<RenderSurface> cursor(driver->createSurface(64, 64, SURFACE_CURSOR));
    SurfaceDesc c;
    ASSERT_TRUE(cursor->lock(&c));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            static_cast<uint16_t*>(c.pixels)[y * 64 + x] = arrowAt(x, y) ? Arrow : Key;
    cursor->unlock();
    driver->cursorSurface = cursor.get();
    driver->cursorShown = true;
    driver->cursorX = 100;
    driver->cursorY = 100;
    driver->showCursor(true);
    // The swap puts the frame with the arrow at (100, 100) on the visible frame before the moves
    // start.
    driver->performSwap();
    platform::GraphicsDevice& device = *driver->graphicsDevice();
    const struct {
        int x, y;
    } moves[] = {{105, 103}, {140, 100}, {0, 0}, {639, 479}, {300, 200}, {301, 200}};
    // The moves include a small overlapping step, a jump, both corners where the square is cut,
    // and a one-pixel step.
    for (const auto& to : moves) {
        SCOPED_TRACE(testing::Message() << "cursor at " << to.x << "," << to.y);
        // The copy counter is global, so its difference across one move is what that move copied.
        // Restoring the old square and drawing the new one need at most two 64 by 64 squares, far
        // fewer than the frame's 307,200 pixels.
        const uint64_t copiedBefore = platform::GraphicsDevice::frontPixelsCopiedForTesting();
        driver->setCursorPosition(to.x, to.y);
        EXPECT_LE(platform::GraphicsDevice::frontPixelsCopiedForTesting() - copiedBefore, 2u * 64 * 64);
        const std::vector<uint16_t>& shown = device.front();
        int wrong = 0, cursorPixels = 0;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                // (cx, cy) is the cursor pixel over screen (x, y), with cursor pixel (32, 32) at
                // the cursor position.
                const int cx = x - to.x + 32, cy = y - to.y + 32;
                const bool onCursor = cx >= 0 && cx < 64 && cy >= 0 && cy < 64 && arrowAt(cx, cy);
                cursorPixels += onCursor;
                // Only the first five wrong pixels are reported, but wrong still counts every one
                // of them.
                if (shown[size_t(y) * Width + x] != (onCursor ? Arrow : frameAt(x, y)) && wrong++ < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " shows " << shown[size_t(y) * Width + x];
            }
        EXPECT_EQ(wrong, 0);
        // Even at (639, 479) the arrow's tip stays on screen, so a cursor that is never drawn
        // fails here.
        EXPECT_GT(cursorPixels, 0);
    }
    driver->cursorSurface = nullptr;
}

TEST(FrameTimes, ring_rates_answer_zero_for_equal_times)
{
    // The ring and its cursor are global, so both are zeroed first. With all times equal, both
    // rates answer 0 rather than dividing by zero.
    std::fill(std::begin(frameTimes), std::end(frameTimes), 0.0);
    frameTimeCursor = 0;
    EXPECT_EQ(getAverageFrameRate(), 0);
    EXPECT_EQ(getCurrentFrameRate(), 0);
    frameTimes[199] = 10.0;
    frameTimes[198] = 9.5;
    // With the cursor at 0, the current rate uses slots 199 and 198: 1 / (10 - 9.5) = 2.
    EXPECT_DOUBLE_EQ(getCurrentFrameRate(), 2.0);
    EXPECT_DOUBLE_EQ(getAverageFrameRate(), 20.0);  // 200 over the newest minus the oldest (0)
    // Cursor 1 makes slot 0 the newest and slot 199 the one before it: 1 / (10.25 - 10) = 4.
    frameTimeCursor = 1;
    frameTimes[0] = 10.25;
    EXPECT_DOUBLE_EQ(getCurrentFrameRate(), 4.0);
}

} // namespace
