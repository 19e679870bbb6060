// A repaint recorded over an earlier one on the accelerated driver: the
// device leaves out earlier draws that later opaque work writes over, and the
// frame must match, pixel for pixel, the one drawn with nothing left out.
// Where the later work leaves any pixel of the earlier draws showing (a part
// only, blending, the alpha test, a hair gap between tiles) they must stay.
#include "functional/paint/InGamePainterEnvironment.h"
#include "functional/render/D3DDriver.h"
#include "functional/render/TextureFormats.h"
#include "functional/render/Vertex.h"
#include "platform/GraphicsDevice.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int32_t CoverWidth = 160, CoverHeight = 120;

// Colours that tell the position; `holes` gives it a transparent corner
// and a translucent rim, else every pixel is opaque.
std::vector<uint16_t> coverPicture(int32_t width, int32_t height, int seed, bool holes)
{
    std::vector<uint16_t> pixels(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint16_t alpha = !holes ? 0xF : (x < 3 || y < 3) ? 0x8 : (x > width / 2 && y > height / 2) ? 0x0 : 0xF;
            pixels[size_t(y) * width + x] =
                uint16_t(alpha << 12 | ((x * 3 + seed) & 15) << 8 | ((y * 5 + seed) & 15) << 4 | ((x ^ y ^ seed) & 15));
        }
    return pixels;
}

struct Pictures {
    std::vector<uint16_t> tile = coverPicture(64, 32, 1, false);
    std::vector<uint16_t> glyphs = coverPicture(48, 16, 7, true);
    std::vector<uint16_t> sprite = coverPicture(40, 30, 3, true);
};

// Diamond tiles 32 x 16 over the whole screen, as the map's terrain lies:
// neighbours share their edges exactly, and the edges run through pixel
// centres. `inset` pulls every corner towards the tile's middle; `shade`
// darkens the tiles.
void diamonds(InGamePainterEnvironment& environment, Pictures& pictures, uint32_t shade, float inset, int32_t columns)
{
    environment.useTerrainState();
    SurfaceDesc image = makeArgb4444Desc(64, 32, pictures.tile.data());
    RenderSurface* texture = environment.loadImage(makeImageKey(3, 1), image);
    for (int32_t row = -1; row <= CoverHeight / 8 + 1; ++row)
        for (int32_t column = -1; column <= columns; ++column) {
            const float x = float(column * 32 + (row % 2 != 0 ? 16 : 0)), y = float(row * 8);
            TexturedVertex q[4] = {{x, y - 8 + inset, 0, 1, 0xFFFFFFFF - shade, 0, 0},
                                   {x + 16 - 2 * inset, y, 0, 1, 0xFFC0C0C0 - shade, 1, 0},
                                   {x - 16 + 2 * inset, y, 0, 1, 0xFFFFFFFF - shade, 0, 1},
                                   {x, y + 8 - inset, 0, 1, 0xFF808080 - shade, 1, 1}};
            environment.drawPrimitive(VERTEX_FORMAT_TEXTURED, q, 4, texture);
        }
}

// A repaint as the view tree's: terrain over the screen, sprites and glyphs
// blended over it, opaque bars with frames and a translucent highlight.
void repaint(InGamePainterEnvironment& environment, Pictures& pictures)
{
    diamonds(environment, pictures, 0, 0, CoverWidth / 32 + 1);
    environment.useObjectState();
    for (uint32_t i = 0; i < 3; ++i)
        environment.drawSprite(FloatRect{10.25f + float(i) * 45, 30.5f + float(i) * 9, 40, 30}, 100 + i,
                               pictures.sprite.data(), 40 * 2, Rect{0, 0, 40, 30}, i, 40, 30);
    environment.setClip(Rect{0, 0, CoverWidth, CoverHeight}, 0);
    environment.fillRect(FloatRect{0, 0, CoverWidth, 14}, 0xF248);
    environment.drawFrame(FloatRect{2, 2, 50, 10}, 0xFFFF);
    environment.fillRect(FloatRect{60, 3, 40, 8}, 0x6FFF);
    SurfaceDesc glyphs = makeArgb4444Desc(48, 16, pictures.glyphs.data());
    for (int i = 0; i < 5; ++i)
        environment.drawImage(FloatRect{float(104 + i * 9), 1, 8, 12}, 7, 1, glyphs, Rect{i * 8, 0, 8, 16}, 0xFFFF);
    environment.fillRect(FloatRect{0, CoverHeight - 12.0f, CoverWidth, 12}, 0xF333);
}

struct CoverFrame {
    std::vector<uint16_t> pixels;
    uint64_t leftOut = 0;
};

// `first` then `second` in one frame, read back as the cursor's read does.
CoverFrame coverFrame(bool keepHidden, void (*first)(InGamePainterEnvironment&, Pictures&),
                      void (*second)(InGamePainterEnvironment&, Pictures&))
{
    setenv("ZK3_HEADLESS", "1", 1);
    platform::GraphicsDevice::keepHiddenDrawsForTesting(keepHidden);
    platform::Window window("test", CoverWidth, CoverHeight, false, true);
    std::unique_ptr<D3DDriver> driver(static_cast<D3DDriver*>(
        createD3DDriver(&window, nullptr, DisplaySettings{CoverWidth, CoverHeight, 16, true}, nullptr)));
    platform::GraphicsDevice::keepHiddenDrawsForTesting(false);
    if (!driver)
        return {};
    CoverFrame out;
    InGamePainterEnvironment environment;
    environment.setDisplaySize(CoverWidth, CoverHeight);
    if (!environment.init(driver.get()))
        return {};
    Pictures pictures;
    // Frames that give the device every picture, then a black one: the
    // frame under test finds them all, as a repaint does, and records whole.
    for (int warm = 0; warm < 2; ++warm) {
        if (first)
            first(environment, pictures);
        second(environment, pictures);
        driver->performSwap();
    }
    driver->graphicsDevice()->clear(0);
    driver->performSwap();
    const uint64_t before = platform::GraphicsDevice::hiddenDrawsLeftOutForTesting();
    if (first)
        first(environment, pictures);
    second(environment, pictures);
    SurfaceDesc screen;
    if (driver->lockScreen(&screen)) {
        auto* p = static_cast<uint16_t*>(screen.pixels);
        out.pixels.assign(p, p + size_t(CoverWidth) * CoverHeight);
        driver->unlockScreen();
    }
    out.leftOut = platform::GraphicsDevice::hiddenDrawsLeftOutForTesting() - before;
    environment.init(nullptr);
    return out;
}

int differingPixels(const std::vector<uint16_t>& got, const std::vector<uint16_t>& expected)
{
    int differing = 0;
    for (size_t i = 0; i < expected.size(); ++i)
        if (got[i] != expected[i] && differing++ < 10)
            ADD_FAILURE() << "pixel " << i % CoverWidth << "," << i / CoverWidth << ": " << std::hex << got[i]
                          << " against " << expected[i];
    return differing;
}

TEST(HiddenDraws, a_repaint_over_an_earlier_one_draws_what_drawing_both_drew)
{
    struct Case {
        const char* what;
        void (*first)(InGamePainterEnvironment&, Pictures&);
        void (*second)(InGamePainterEnvironment&, Pictures&);
        // The earlier repaint still shows somewhere, so nothing of it may go.
        bool earlierShows;
    };
    const Case cases[] = {
        {"the same repaint again", repaint, repaint, false},
        {"other terrain over the whole screen", repaint,
         [](InGamePainterEnvironment& e, Pictures& p) { diamonds(e, p, 0x404040, 0, CoverWidth / 32 + 1); }, false},
        {"terrain over the left half only", repaint,
         [](InGamePainterEnvironment& e, Pictures& p) { diamonds(e, p, 0x404040, 0, CoverWidth / 64); }, true},
        {"tiles a hair apart", repaint,
         [](InGamePainterEnvironment& e, Pictures& p) { diamonds(e, p, 0x404040, 0.25f, CoverWidth / 32 + 1); },
         true},
        {"a translucent fill over the whole screen", repaint,
         [](InGamePainterEnvironment& e, Pictures&) {
             e.setClip(Rect{0, 0, CoverWidth, CoverHeight}, 0);
             e.fillRect(FloatRect{0, 0, CoverWidth, CoverHeight}, 0x80F0);
         },
         true},
        {"sprites with holes over the whole screen", repaint,
         [](InGamePainterEnvironment& e, Pictures& p) {
             e.useObjectState();
             for (int y = 0; y < CoverHeight; y += 30)
                 for (int x = 0; x < CoverWidth; x += 40)
                     e.drawSprite(FloatRect{float(x), float(y), 40, 30}, 300, p.sprite.data(), 40 * 2,
                                  Rect{0, 0, 40, 30}, 0, 40, 30);
         },
         true},
        // The rasteriser leaves the centres on the cover's right edge alone.
        {"a cover whose edge runs through pixel centres",
         [](InGamePainterEnvironment& e, Pictures& p) {
             e.setClip(Rect{0, 0, CoverWidth, CoverHeight}, 0);
             e.useObjectState();
             e.drawSprite(FloatRect{60.5f, 0, 40, 30}, 100, p.sprite.data(), 40 * 2, Rect{0, 0, 40, 30}, 0, 40, 30);
         },
         [](InGamePainterEnvironment& e, Pictures&) { e.fillRect(FloatRect{0, 0, 100, 50}, 0xFF00); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CoverFrame reference = coverFrame(true, c.first, c.second);
        ASSERT_EQ(reference.pixels.size(), size_t(CoverWidth) * CoverHeight) << "no OpenGL 2.1 device";
        EXPECT_EQ(reference.leftOut, 0u);
        const CoverFrame secondOnly = coverFrame(true, nullptr, c.second);
        const CoverFrame frame = coverFrame(false, c.first, c.second);
        ASSERT_EQ(frame.pixels.size(), reference.pixels.size());
        EXPECT_EQ(differingPixels(frame.pixels, reference.pixels), 0);
        if (c.earlierShows) {
            // Else leaving the earlier repaint out could not show.
            EXPECT_NE(secondOnly.pixels, reference.pixels);
        } else {
            // The earlier repaint went: at least its terrain, sprites and bars.
            EXPECT_EQ(secondOnly.pixels, reference.pixels);
            EXPECT_GE(frame.leftOut, 4u);
        }
    }
}

} // namespace
