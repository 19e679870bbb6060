// One fixed frame through the drawing context on the accelerated driver,
// drawn twice: batched as the device normally draws, and one draw at a time
// with every texture its own, as the reference. The two must match pixel for
// pixel. Its quads lie off the texel boundaries: where a pixel centre falls
// exactly between two texels, the two paths may pick either.
#include "functional/paint/InGamePainterEnvironment.h"
#include "functional/render/D3DDriver.h"
#include "functional/render/TextureFormats.h"
#include "functional/render/Vertex.h"
#include "platform/GraphicsDevice.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int32_t Width = 320, Height = 240;

// A picture with a translucent rim, an opaque body, a fully transparent
// corner (the alpha test) and colours that tell the position.
std::vector<uint16_t> picture(int32_t width, int32_t height, int seed)
{
    std::vector<uint16_t> pixels(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint16_t alpha = (x < 4 || y < 4) ? 0x8 : (x > width - 8 && y > height - 8) ? 0x0 : 0xF;
            pixels[size_t(y) * width + x] =
                uint16_t(alpha << 12 | ((x * 3 + seed) & 15) << 8 | ((y * 5 + seed) & 15) << 4 | ((x ^ y) & 15));
        }
    return pixels;
}

// The same with every pixel's alpha full: the batched path may draw it
// without blending or the alpha test, where that cannot change a pixel.
std::vector<uint16_t> solidPicture(int32_t width, int32_t height, int seed)
{
    std::vector<uint16_t> pixels = picture(width, height, seed);
    for (uint16_t& p : pixels)
        p |= 0xF000;
    return pixels;
}

struct Frame {
    std::vector<uint16_t> pixels;
    // Draw calls of the bar with buttons and labels.
    uint64_t barDraws = 0;
};

// The frame: bars, text-like glyph images, terrain with repeat, water with
// coordinates beyond the texture, sprites with hotspots in every mode, a
// clipped viewport and a bilinear panel.
Frame drawFrame(bool oneByOne)
{
    setenv("ZK3_HEADLESS", "1", 1);
    platform::GraphicsDevice::drawOneByOneForTesting(oneByOne);
    platform::Window window("test", Width, Height, false, true);
    std::unique_ptr<D3DDriver> driver(
        static_cast<D3DDriver*>(createD3DDriver(&window, nullptr, DisplaySettings{Width, Height, 16, true}, nullptr)));
    platform::GraphicsDevice::drawOneByOneForTesting(false);
    if (!driver)
        return {};
    Frame out;
    {
        InGamePainterEnvironment environment;
        environment.setDisplaySize(Width, Height);
        if (!environment.init(driver.get()))
            return {};
        auto tile = picture(128, 128, 1);
        auto glyphs = picture(96, 16, 7);
        auto sprite = picture(150, 90, 3);  // two pieces across
        auto water = picture(128, 128, 11);

        environment.setClip(Rect{0, 0, Width, Height}, 0);
        environment.fillRect(FloatRect{0, 0, Width, 20}, 0xF248);  // a bar
        environment.drawFrame(FloatRect{2, 2, 60, 14}, 0xFFFF);
        SurfaceDesc glyphPicture = makeArgb4444Desc(96, 16, glyphs.data());
        for (int i = 0; i < 8; ++i)  // glyphs of one font picture, side by side
            environment.drawImage(FloatRect{float(70 + i * 9), 3, 8, 12}, 7, 1, glyphPicture, Rect{i * 12, 0, 12, 16},
                                  i % 2 ? 0xFFFF : 0xF8CF);

        // A bar as the editor's are: buttons with frames, a translucent
        // highlight and labels, the fills between the glyphs. Bars drawn
        // before any picture start their own draw.
        platform::GraphicsDevice& device = *driver->graphicsDevice();
        device.finish();
        const uint64_t barStart = platform::GraphicsDevice::drawCallsForTesting();
        environment.fillRect(FloatRect{0, 21, Width, 18}, 0xF123);
        for (int button = 0; button < 6; ++button) {
            const float x = 4.0f + float(button) * 52;
            environment.fillRect(FloatRect{x, 23, 48, 14}, button == 2 ? 0xF8A4 : 0xF555);
            environment.drawFrame(FloatRect{x, 23, 48, 14}, 0xFEEE);
            if (button == 4)
                environment.fillRect(FloatRect{x + 2, 25, 44, 10}, 0x6FFF);
            for (int letter = 0; letter < 4; ++letter)
                environment.drawImage(FloatRect{x + 4 + float(letter) * 10, 24, 8, 12}, 7, 1, glyphPicture,
                                      Rect{(button + letter) % 8 * 12, 0, 12, 16}, letter % 2 ? 0xFFFF : 0xFC84);
        }
        environment.setClip(Rect{300, 21, 20, 18}, CLIP_BILINEAR);  // places from its corner
        environment.fillRect(FloatRect{0, 0, 20, 18}, 0xF0F0);
        environment.drawImage(FloatRect{2.3f, 1.2f, 15, 15}, 7, 1, glyphPicture, Rect{0, 0, 12, 16}, 0xFFFF);
        environment.setClip(Rect{0, 0, Width, Height}, 0);
        device.finish();
        out.barDraws = platform::GraphicsDevice::drawCallsForTesting() - barStart;

        environment.useTerrainState();
        SurfaceDesc tileImage = makeArgb4444Desc(128, 128, tile.data());
        RenderSurface* terrain = environment.loadImage(makeImageKey(3, 1), tileImage);
        for (int i = 0; i < 6; ++i) {
            float x = float(i * 50) + 0.3f, y = 40.2f + float(i % 2) * 25;
            TexturedVertex q[4] = {{x + 31, y, 0, 1, 0xFFFFFFFF, 0, 0},
                                   {x + 62, y + 15, 0, 1, 0xFFC0C0C0, 1, 0},
                                   {x, y + 15, 0, 1, 0xFFFFFFFF, 0, 1},
                                   {x + 31, y + 30, 0, 1, 0xFF808080, 1, 1}};
            environment.drawPrimitive(VERTEX_FORMAT_TEXTURED, q, 4, terrain);
        }
        environment.useWaterState();
        SurfaceDesc waterImage = makeArgb4444Desc(128, 128, water.data());
        RenderSurface* waterTexture = environment.loadImage(makeImageKey(4, 0), waterImage);
        TexturedVertex w[4] = {{10.3f, 110.2f, 0, 1, 0xFFFFFFFF, -0.25f, 0.5f},
                               {93.3f, 110.2f, 0, 1, 0xFFFFFFFF, 1.75f, 0.5f},
                               {10.3f, 151.2f, 0, 1, 0xFFFFFFFF, -0.25f, 2.5f},
                               {93.3f, 151.2f, 0, 1, 0xFFFFFFFF, 1.75f, 2.5f}};
        environment.drawPrimitive(VERTEX_FORMAT_TEXTURED, w, 4, waterTexture);

        environment.useObjectState();
        for (uint32_t mode = 0; mode < 4; ++mode)
            environment.drawSprite(FloatRect{100.3f + float(mode) * 40, 100.2f + float(mode) * 12, 150, 90},
                                   100 + mode, sprite.data(), 150 * 2, Rect{0, 0, 150, 90}, mode, 150, 90);
        environment.setClip(Rect{200, 150, 80, 60}, CLIP_VIEWPORT | CLIP_BILINEAR);
        environment.drawImage(FloatRect{190, 140, 100, 80}, 7, 2, tileImage, Rect{0, 0, 128, 128}, 0xFFFF);
        environment.setClip(Rect{0, 0, Width, Height}, 0);

        // Opaque pictures over what is drawn: terrain, sprites in every mode
        // (the ghosts' vertex alpha still blends them) and an image drawn translucent.
        auto solidTile = solidPicture(128, 128, 5);
        auto solidSprite = solidPicture(60, 40, 9);
        environment.useTerrainState();
        SurfaceDesc solidTileImage = makeArgb4444Desc(128, 128, solidTile.data());
        RenderSurface* solidTerrain = environment.loadImage(makeImageKey(3, 2), solidTileImage);
        for (int i = 0; i < 3; ++i) {
            float x = float(i * 70) + 20.3f, y = 160.2f;
            TexturedVertex q[4] = {{x + 31, y, 0, 1, 0xFFFFFFFF, 0, 0},
                                   {x + 62, y + 15, 0, 1, 0xFFC0C0C0, 1, 0},
                                   {x, y + 15, 0, 1, 0xFFFFFFFF, 0, 1},
                                   {x + 31, y + 30, 0, 1, 0xFF808080, 1, 1}};
            environment.drawPrimitive(VERTEX_FORMAT_TEXTURED, q, 4, solidTerrain);
        }
        environment.useObjectState();
        for (uint32_t mode = 0; mode < 4; ++mode)
            environment.drawSprite(FloatRect{20.3f + float(mode) * 30, 150.2f + float(mode) * 6, 60, 40}, 200 + mode,
                                   solidSprite.data(), 60 * 2, Rect{0, 0, 60, 40}, mode, 60, 40);
        // One state asked for twice: opaque first, then a picture that must blend over it.
        environment.drawSprite(FloatRect{140.3f, 196.2f, 60, 40}, 210, solidSprite.data(), 60 * 2, Rect{0, 0, 60, 40}, 0,
                               60, 40);
        environment.drawSprite(FloatRect{150.3f, 190.2f, 150, 90}, 104, sprite.data(), 150 * 2, Rect{0, 0, 150, 90}, 0,
                               150, 90);
        SurfaceDesc solidSpriteImage = makeArgb4444Desc(60, 40, solidSprite.data());
        environment.drawImage(FloatRect{250.3f, 30.2f, 60, 40}, 7, 3, solidSpriteImage, Rect{0, 0, 60, 40}, 0x8FFF);
        environment.drawImage(FloatRect{260.3f, 60.2f, 60, 40}, 7, 3, solidSpriteImage, Rect{0, 0, 60, 40}, 0xFFFF);
        // Water as the map draws it: repeating, less than a picture across,
        // between transitions; then the same picture clamped and filtered.
        auto ripples = picture(128, 128, 13);
        SurfaceDesc ripplesImage = makeArgb4444Desc(128, 128, ripples.data());
        for (int i = 0; i < 3; ++i) {
            const float x = 200.3f + float(i) * 37, y = 120.2f + float(i % 2) * 9, u = float(i) * 0.37f - 0.4f;
            environment.useWaterState();
            RenderSurface* ripplesTexture = environment.loadImage(makeImageKey(4, 1), ripplesImage);
            TexturedVertex r[4] = {{x + 20, y, 0, 1, 0xFFFFFFFF, u, 0.61f},
                                   {x + 40, y + 10, 0, 1, 0xFFE0E0E0, u + 0.25f, 0.86f},
                                   {x, y + 10, 0, 1, 0xFFFFFFFF, u - 0.25f, 0.86f},
                                   {x + 20, y + 20, 0, 1, 0xFFC0C0C0, u, 1.11f}};
            environment.drawPrimitive(VERTEX_FORMAT_TEXTURED, r, 4, ripplesTexture);
            environment.useObjectState();
            TexturedVertex t[4] = {{x + 20, y + 12, 0, 1, 0xFFFFFFFF, 0, 0},
                                   {x + 40, y + 22, 0, 1, 0xFFFFFFFF, 1, 0},
                                   {x, y + 22, 0, 1, 0xFFFFFFFF, 0, 1},
                                   {x + 20, y + 32, 0, 1, 0xFFFFFFFF, 1, 1}};
            environment.drawPrimitive(VERTEX_FORMAT_TEXTURED, t, 4, terrain);
        }
        environment.useObjectState();
        RenderSurface* clampedRipples = environment.loadImage(makeImageKey(4, 1), ripplesImage);
        TexturedVertex c[4] = {{280.3f, 150.2f, 0, 1, 0xFFFFFFFF, 0, 0},
                               {311.3f, 150.2f, 0, 1, 0xFFFFFFFF, 1, 0},
                               {280.3f, 181.2f, 0, 1, 0xFFFFFFFF, 0, 1},
                               {311.3f, 181.2f, 0, 1, 0xFFFFFFFF, 1, 1}};
        environment.setClip(Rect{0, 0, Width, Height}, CLIP_BILINEAR);  // where clamping shows at the edges
        environment.drawPrimitive(VERTEX_FORMAT_TEXTURED, c, 4, clampedRipples);
        environment.setClip(Rect{0, 0, Width, Height}, 0);
        environment.fillRect(FloatRect{0, Height - 20.0f, Width, 20}, 0x8F00);  // a translucent bar

        SurfaceDesc screen;
        if (driver->lockScreen(&screen)) {
            auto* p = static_cast<uint16_t*>(screen.pixels);
            out.pixels.assign(p, p + size_t(Width) * Height);
            driver->unlockScreen();
        }
        environment.init(nullptr);
    }
    return out;
}

TEST(BatchedFrame, draws_what_one_draw_at_a_time_drew)
{
    const Frame referenceFrame = drawFrame(true);
    const std::vector<uint16_t>& reference = referenceFrame.pixels;
    ASSERT_EQ(reference.size(), size_t(Width) * Height) << "no OpenGL 2.1 device";
    const Frame batchedFrame = drawFrame(false);
    const std::vector<uint16_t>& batched = batchedFrame.pixels;
    ASSERT_EQ(batched.size(), reference.size());
    // The buttons' fills take the labels' batch, the translucent one too;
    // the wide bar behind them and the bilinear corner go on their own.
    EXPECT_EQ(referenceFrame.barDraws, 58u);  // one call each
    EXPECT_EQ(batchedFrame.barDraws, 3u);
    // Not a blank frame that would match anything.
    size_t black = std::count(reference.begin(), reference.end(), uint16_t(0));
    EXPECT_LT(black, reference.size() / 2);
    int differing = 0;
    for (size_t i = 0; i < reference.size(); ++i)
        if (batched[i] != reference[i] && differing++ < 10)
            ADD_FAILURE() << "pixel " << i % Width << "," << i / Width << ": " << std::hex << batched[i] << " against "
                          << reference[i];
    EXPECT_EQ(differing, 0);
}

} // namespace
