/*
 * Tests the render driver layer through the null driver, the shared Renderdriver logic and the two
 * software drivers. An in-memory driver tests cursor hide/show bookkeeping, ARGB4444-to-screen
 * conversion in copyToScreen, and alpha blending and clipping in stretchBlit. Its screen bytes
 * start as 0xAB, so any pixel left untouched reads 0xABAB. The software drivers are built through
 * their factories over a real platform window. The lost-device test installs a rebuild hook that
 * bumps a namespace counter, and clears the hooks again at the end.
 */
#include "functional/render/DDrawDriver.h"
#include "functional/render/DDrawNTDriver.h"
#include "functional/render/NullDriver.h"
#include "functional/render/Renderdriver.h"

#include "platform/Video.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A driver over a screen in memory that records its cursor calls.
class MemoryScreenDriver : public Renderdriver {
public:
    // Allocates width × height × bytes-per-pixel bytes, all 0xAB. With the default red mask and
    // the fixed green and blue masks given in lockScreen, the screen is 5-6-5.
    MemoryScreenDriver(int32_t width, int32_t height, int32_t bits, uint32_t redMask = 0xF800)
        : width(width), height(height), bits(bits), redMask(redMask), pixels(size_t(width) * height * (bits / 8), 0xAB)
    {
    }
    RenderSurface* createSurface(int32_t, int32_t, int32_t) override { return nullptr; }
    // Every lock succeeds and returns the same buffer. The pitch is width × bits / 8, for example
    // 64 × 16 / 8 = 128 bytes, so each row directly follows the one before it.
    bool lockScreen(SurfaceDesc* out) override
    {
        *out = SurfaceDesc{width, height, pixels.data(), width * bits / 8, bits, redMask, 0x07E0, 0x001F, 0};
        return true;
    }
    // Both cursor hooks only append a word to calls, so a test can compare the exact sequence,
    // such as "hide show ".
    void hideCursor(bool) override { calls += "hide "; }
    void showCursor(bool) override { calls += "show "; }
    // A test sets this field to make copyToScreen refuse to draw on an accelerated driver.
    bool isAccelerated() override { return accelerated; }

    // Indexes as y × width + x in 16-bit units, which only matches the memory layout when bits is
    // 16 and the pitch is width × 2.
    uint16_t pixel16(int x, int y) const { return reinterpret_cast<const uint16_t*>(pixels.data())[y * width + x]; }
    void setPixel16(int x, int y, uint16_t v) { reinterpret_cast<uint16_t*>(pixels.data())[y * width + x] = v; }

    int32_t width, height, bits;
    uint32_t redMask;
    std::vector<uint8_t> pixels;
    std::string calls;
    bool accelerated = false;
};

// An ARGB4444 source of width × height pixels, all set to fill. Every lock describes the same
// vector through makeArgb4444Desc.
class PictureSurface : public RenderSurface {
public:
    PictureSurface(int32_t width, int32_t height, uint16_t fill) : width(width), height(height), pixels(size_t(width) * height, fill) {}
    bool lock(SurfaceDesc* out) override
    {
        *out = makeArgb4444Desc(width, height, pixels.data());
        return true;
    }
    int32_t width, height;
    std::vector<uint16_t> pixels;
};

// Only its address is used, as a non-null cursor surface in the bookkeeping test.
class DummySurface : public RenderSurface {};

} // namespace

// The null driver makes no surface for any kind from 0 to 4, locks no screen and starts with no
// cursor. copyToScreen and performSwap are still called, to show they run without a screen.
TEST(NullDriver, makes_no_surfaces_and_has_no_screen)
{
    std::unique_ptr<Renderdriver> driver(createNullDriver(nullptr));
    for (int32_t kind : {0, 1, 2, 3, 4})
        EXPECT_EQ(driver->createSurface(64, 64, kind), nullptr) << kind;
    EXPECT_FALSE(driver->isAccelerated());
    SurfaceDesc desc;
    EXPECT_FALSE(driver->lockScreen(&desc));
    EXPECT_EQ(driver->cursorSurface, nullptr);
    EXPECT_FALSE(driver->cursorShown);
    uint16_t pixels[64] = {};
    driver->copyToScreen(pixels, 128, Rect{0, 0, 64, 1});
    driver->performSwap();
}

// Each case starts with a cursor already drawn at (5, 6). Staying put costs no calls, moving hides
// and then redraws, and dropping the surface or hiding only erases. A fresh driver then shows that
// visibility without a surface draws nothing, and that adding a surface draws it.
TEST(RenderdriverCursor, hides_before_and_shows_after_each_change_only_when_drawn)
{
    DummySurface picture;
    struct Case {
        const char* what;
        void (*act)(Renderdriver&, RenderSurface*);
        const char* calls;
    };
    const Case cases[] = {
        {"same position", [](Renderdriver& d, RenderSurface*) { d.setCursorPosition(5, 6); }, ""},
        {"new position", [](Renderdriver& d, RenderSurface*) { d.setCursorPosition(7, 6); }, "hide show "},
        {"surface removed", [](Renderdriver& d, RenderSurface*) { d.setCursorSurface(nullptr); }, "hide "},
        {"hidden", [](Renderdriver& d, RenderSurface*) { d.setCursorVisible(false); }, "hide "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new driver per case keeps calls empty at the start of each case.
        MemoryScreenDriver driver(8, 8, 16);
        // The fields are set directly rather than through the setters, so the setup itself records
        // no calls.
        driver.cursorX = 5;
        driver.cursorY = 6;
        driver.cursorSurface = &picture;
        driver.cursorShown = true;
        c.act(driver, &picture);
        EXPECT_EQ(driver.calls, c.calls);
    }
    MemoryScreenDriver driver(8, 8, 16);
    driver.setCursorVisible(true);
    EXPECT_EQ(driver.calls, "");
    driver.setCursorSurface(&picture);
    EXPECT_EQ(driver.calls, "show ");
}

TEST(RenderdriverCopyToScreen, converts_argb4444_to_the_screen_format)
{
    // In ARGB4444, 0xF123 is alpha F, red 1, green 2 and blue 3. The source pitch of 8 bytes is
    // exactly one row of 4 pixels.
    const uint16_t source[4] = {0xF123, 0xF123, 0xF123, 0xF123};
    MemoryScreenDriver screen16(64, 2, 16);
    screen16.copyToScreen(source, 8, Rect{0, 1, 4, 1});
    // Each nibble lands at the top of its 5-6-5 field: red 1 shifted left 1 in 5 bits gives 2,
    // green 2 shifted left 2 in 6 bits gives 8, and blue 3 shifted left 1 gives 6.
    uint16_t converted = screen16.pixel16(0, 1);
    EXPECT_EQ(converted >> 11, 2);
    EXPECT_EQ((converted >> 5) & 0x3F, 8);
    EXPECT_EQ(converted & 0x1F, 6);
    EXPECT_EQ(screen16.pixel16(0, 0), 0xABAB);  // row 0 untouched

    // At 32 bits each nibble is shifted up 4 bits. The bytes in memory read blue 0x30, green 0x20,
    // red 0x10, and a fourth byte of 0, so the source alpha is not carried over.
    MemoryScreenDriver screen32(64, 1, 32);
    screen32.copyToScreen(source, 8, Rect{0, 0, 4, 1});
    EXPECT_EQ(std::vector<uint8_t>(screen32.pixels.begin(), screen32.pixels.begin() + 4),
              (std::vector<uint8_t>{0x30, 0x20, 0x10, 0x00}));
}

// The source is 128 × 8 pixels with a 256-byte pitch. Each refused case must leave pixel (0, 0) at
// its fill value.
TEST(RenderdriverCopyToScreen, refuses_misaligned_or_accelerated_and_never_writes_past_the_screen)
{
    std::vector<uint16_t> source(128 * 8, 0xFFFF);
    struct Case {
        const char* what;
        Rect rect;
        bool accelerated;
    };
    const Case cases[] = {
        {"x not a multiple of 64", Rect{32, 0, 4, 1}, false},
        {"width not a multiple of 4", Rect{0, 0, 6, 1}, false},
        {"accelerated driver", Rect{0, 0, 4, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryScreenDriver screen(64, 2, 16);
        screen.accelerated = c.accelerated;
        screen.copyToScreen(source.data(), 256, c.rect);
        EXPECT_EQ(screen.pixel16(0, 0), 0xABAB);
    }
    // Larger than the screen: cut to it (the sanitizer catches a write past it).
    MemoryScreenDriver screen(64, 2, 16);
    // A 128 × 8 rectangle starting at row 1 is cut to the 64 × 1 area left on the screen. The last
    // column of row 1 is written, while row 0 stays at the fill.
    screen.copyToScreen(source.data(), 256, Rect{0, 1, 128, 8});
    EXPECT_NE(screen.pixel16(63, 1), 0xABAB);
    EXPECT_EQ(screen.pixel16(63, 0), 0xABAB);
}

// Source width 6 goes through the scaled path and width 4 through the four-pixel path, as the case
// names say. Pixel 7 lies beyond both widths, so it must keep the destination value.
TEST(RenderdriverStretchBlit, blends_by_source_alpha_in_both_paths)
{
    struct Case {
        const char* what;
        int32_t width;
        uint16_t source;
        uint16_t destination;
        uint16_t expected;
    };
    // Traced for the four-pixel path: alpha F leaves the destination a weight of 1, and F × 1 / 16
    // rounds down to 0, so 0xF123 stays. Alpha 0 gives the destination weight 16, so each channel
    // becomes source plus destination, 1 + 2 = 3, and alpha comes out 0.
    const Case cases[] = {
        {"scaled path, opaque source replaces", 6, 0xF123, 0x0FFF, 0xF123},
        {"four-pixel path, opaque keeps a sixteenth", 4, 0xF123, 0x0FFF, 0xF123},
        {"scaled path, clear black source keeps colour, drops alpha", 6, 0x0000, 0xF456, 0x0456},
        {"four-pixel path, clear source adds the whole destination", 4, 0x0111, 0xF222, 0x0333},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryScreenDriver screen(8, 1, 16);
        for (int x = 0; x < 8; ++x)
            screen.setPixel16(x, 0, c.destination);
        PictureSurface picture(c.width, 1, c.source);
        screen.stretchBlit(Rect{0, 0, c.width, 1}, &picture, Rect{0, 0, c.width, 1});
        EXPECT_EQ(screen.pixel16(0, 0), c.expected);
        EXPECT_EQ(screen.pixel16(7, 0), c.destination);
    }
    // Weight 1 in the four-pixel path: 0xF over 16 rounds down to 0 here, but a
    // destination channel of 15 with weight 16 - 14 = 2 keeps 1.
    MemoryScreenDriver screen(4, 1, 16);
    for (int x = 0; x < 4; ++x)
        screen.setPixel16(x, 0, 0x0F00);
    PictureSurface picture(4, 1, 0xE000);
    screen.stretchBlit(Rect{0, 0, 4, 1}, &picture, Rect{0, 0, 4, 1});
    EXPECT_EQ(screen.pixel16(0, 0), 0xE100);
}

// Too wide (9 > 8), a negative x, zero width and running off the right edge (5 + 4 > 8) each draw
// nothing, rather than being clipped.
TEST(RenderdriverStretchBlit, draws_nothing_outside_the_screen_or_the_surface)
{
    PictureSurface picture(4, 1, 0xFFFF);
    const Rect destinations[] = {{0, 0, 9, 1}, {-1, 0, 4, 1}, {0, 0, 0, 1}, {5, 0, 4, 1}};
    for (const Rect& d : destinations) {
        MemoryScreenDriver screen(8, 1, 16);
        screen.stretchBlit(d, &picture, Rect{0, 0, 4, 1});
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(screen.pixel16(x, 0), 0xABAB) << d.x << "," << d.width;
    }
    MemoryScreenDriver screen(8, 1, 16);
    // A source rectangle starting at x 1 with width 4 reaches past the 4-pixel surface, so nothing
    // is drawn.
    screen.stretchBlit(Rect{0, 0, 4, 1}, &picture, Rect{1, 0, 4, 1});
    EXPECT_EQ(screen.pixel16(0, 0), 0xABAB);
}

// A 32-bit setting is refused, while 16 bits is accepted and resizes the window to 320 × 200. Only
// kinds 1 and 2 make surfaces, both 16-bit with alpha mask 0xF000. A second lockScreen fails while
// the first is held.
TEST(DDrawDriver, needs_sixteen_bits_and_offers_cursor_and_plain_surfaces_only)
{
    platform::Window window("test", 800, 600, false, true);
    DisplaySettings settings{320, 200, 32, true};
    EXPECT_EQ(createDDrawDriver(&window, nullptr, settings), nullptr);
    settings.bitsPerPixel = 16;
    std::unique_ptr<Renderdriver> driver(createDDrawDriver(&window, nullptr, settings));
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(window.width(), 320);
    EXPECT_EQ(window.height(), 200);
    for (int32_t kind : {0, 3, 4})
        EXPECT_EQ(driver->createSurface(64, 64, kind), nullptr) << kind;
    for (int32_t kind : {1, 2}) {
        std::unique_ptr<RenderSurface> surface(driver->createSurface(64, 64, kind));
        ASSERT_NE(surface, nullptr);
        SurfaceDesc desc;
        ASSERT_TRUE(surface->lock(&desc));
        EXPECT_EQ(desc.bitsPerPixel, 16);
        EXPECT_EQ(desc.alphaMask, 0xF000u);
        surface->unlock();
    }
    SurfaceDesc screen;
    ASSERT_TRUE(driver->lockScreen(&screen));
    EXPECT_EQ(screen.width, 320);
    EXPECT_EQ(screen.height, 200);
    EXPECT_EQ(screen.redMask, 0xF800u);
    SurfaceDesc again;
    EXPECT_FALSE(driver->lockScreen(&again));
    driver->unlockScreen();
    EXPECT_FALSE(driver->isAccelerated());
}

// The 100 × 80 screen gets the pattern i × 7 and is saved in before. A 64 × 64 cursor placed at
// (90, 70) covers the last 10 columns and 10 rows. The covered corner pixels turn red, the pixels
// just above and to the left stay unchanged, and hiding the cursor must restore the saved screen
// exactly.
TEST(DDrawDriver, cursor_is_blended_in_and_hiding_restores_the_screen_near_the_edge)
{
    platform::Window window("test", 800, 600, false, true);
    std::unique_ptr<Renderdriver> driver(createDDrawDriver(&window, nullptr, DisplaySettings{100, 80, 16, true}));
    ASSERT_NE(driver, nullptr);
    std::unique_ptr<RenderSurface> cursor(driver->createSurface(64, 64, 1));
    SurfaceDesc picture;
    ASSERT_TRUE(cursor->lock(&picture));
    std::fill_n(static_cast<uint16_t*>(picture.pixels), 64 * 64, uint16_t(0xFF00));
    cursor->unlock();

    SurfaceDesc screen;
    ASSERT_TRUE(driver->lockScreen(&screen));
    auto* pixels = static_cast<uint16_t*>(screen.pixels);
    for (int i = 0; i < 100 * 80; ++i)
        pixels[i] = uint16_t(i * 7);
    std::vector<uint16_t> before(pixels, pixels + 100 * 80);
    driver->unlockScreen();

    driver->cursorX = 90;  // 10 pixels from the right edge
    driver->cursorY = 70;
    driver->setCursorSurface(cursor.get());
    driver->setCursorVisible(true);
    ASSERT_TRUE(driver->lockScreen(&screen));
    pixels = static_cast<uint16_t*>(screen.pixels);
    // An opaque red nibble F sits at the top of the 5-bit red field, giving 11110 shifted left 11
    // = 0xF000, with green and blue 0.
    EXPECT_EQ(pixels[70 * 100 + 90], 0xF000);  // opaque red over anything
    // The bottom-right screen pixel is still covered, so the 64-pixel cursor is cut at the edge,
    // not drawn past it.
    EXPECT_EQ(pixels[79 * 100 + 99], 0xF000);
    EXPECT_EQ(pixels[69 * 100 + 90], before[69 * 100 + 90]);
    EXPECT_EQ(pixels[70 * 100 + 89], before[70 * 100 + 89]);
    driver->unlockScreen();

    driver->setCursorVisible(false);
    ASSERT_TRUE(driver->lockScreen(&screen));
    pixels = static_cast<uint16_t*>(screen.pixels);
    EXPECT_EQ(std::vector<uint16_t>(pixels, pixels + 100 * 80), before);
    driver->unlockScreen();
    driver->setCursorSurface(nullptr);
}

// Blends one ARGB4444 pixel into a 1 × 1 target with the given masks. For opaque white in 5-6-5,
// the nibble F fills the top of each field: red 0xF000, green 111100 shifted left 5 = 0x0780, and
// blue 11110 = 0x001E.
TEST(DDrawDriver, cursor_blend_puts_each_nibble_at_the_top_of_its_field)
{
    struct Case {
        const char* what;
        int32_t bits;
        uint32_t red, green, blue;
        uint32_t target;
        uint16_t cursor;
        uint32_t expected;
    };
    const Case cases[] = {
        {"565, opaque red", 16, 0xF800, 0x07E0, 0x001F, 0xFFFF, 0xFF00, 0xF000},
        {"565, opaque white", 16, 0xF800, 0x07E0, 0x001F, 0x0000, 0xFFFF, 0xF000 | 0x0780 | 0x001E},
        {"565, clear cursor keeps the target", 16, 0xF800, 0x07E0, 0x001F, 0x1234, 0x0000, 0x1234},
        {"32-bit, opaque blue", 32, 0xFF0000, 0xFF00, 0xFF, 0x00FFFFFF, 0xF00F, 0xF0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A 32-bit variable can hold either pixel size, and the pitch of 4 covers both.
        uint32_t storage = c.target;
        SurfaceDesc target{1, 1, &storage, 4, c.bits, c.red, c.green, c.blue, 0};
        uint16_t pixel = c.cursor;
        blendCursor(target, 0, 0, makeArgb4444Desc(1, 1, &pixel));
        // Read back through memcpy: a 16-bit target was written as 16-bit pixels.
        uint16_t low = 0;
        std::memcpy(&low, &storage, sizeof low);
        // A 16-bit target only wrote the first two bytes, so the upper half of storage is ignored
        // for it.
        uint32_t got = c.bits == 16 ? low : storage;
        EXPECT_EQ(got, c.expected);
    }
}

namespace {

using Factory = Renderdriver* (*)(platform::Window*, const uint8_t*, const DisplaySettings&);

// Pairs a trace name with a factory, so the same checks run over both software drivers.
struct SoftwareFactory {
    const char* name;
    Factory make;
};

const SoftwareFactory softwareFactories[] = {
    {"DDrawDriver", createDDrawDriver},
    {"DDrawNTDriver", DDrawNTDriver::createDDrawNTDriver},
};

// Counts calls of the rebuild hook. The hook lambda captures nothing and reaches this counter
// directly.
int rebuilds = 0;

} // namespace

// Each factory refuses 32 bits, an unrecognised device identifier and a null window. Even with the
// last setting false, the window ends up fullscreen. Kinds 0 and 3 give no surface, and kind 2
// gives one.
TEST(SoftwareDrivers, both_factories_need_sixteen_bits_and_a_known_device)
{
    platform::Window window("test", 800, 600, false, true);
    // Only the first three bytes are set and the rest are zero. It is passed where a recognised
    // call uses null.
    const uint8_t unknown[16] = {0xAB, 0xAB, 0xAB};
    for (const SoftwareFactory& f : softwareFactories) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(f.make(&window, nullptr, DisplaySettings{320, 200, 32, true}), nullptr);
        EXPECT_EQ(f.make(&window, unknown, DisplaySettings{320, 200, 16, true}), nullptr);
        EXPECT_EQ(f.make(nullptr, nullptr, DisplaySettings{320, 200, 16, true}), nullptr);
        std::unique_ptr<Renderdriver> driver(f.make(&window, nullptr, DisplaySettings{320, 200, 16, false}));
        ASSERT_NE(driver, nullptr);
        EXPECT_TRUE(window.isFullscreen());
        for (int32_t kind : {0, 3})
            EXPECT_EQ(driver->createSurface(8, 8, kind), nullptr) << kind;
        std::unique_ptr<RenderSurface> plain(driver->createSurface(8, 8, 2));
        EXPECT_NE(plain, nullptr);
    }
}

// lockedPixels follows the held lock. A failed second lock leaves it alone, unlock clears it, a
// further unlock does nothing, and a later lock works again.
TEST(SoftwareDrivers, the_nt_driver_unlocks_the_pixels_it_locked)
{
    platform::Window window("test", 800, 600, false, true);
    std::unique_ptr<Renderdriver> made(DDrawNTDriver::createDDrawNTDriver(&window, nullptr, DisplaySettings{64, 32, 16, true}));
    auto* driver = dynamic_cast<DDrawNTDriver*>(made.get());
    ASSERT_NE(driver, nullptr);
    SurfaceDesc screen;
    ASSERT_TRUE(driver->lockScreen(&screen));
    EXPECT_EQ(driver->lockedPixels, screen.pixels);
    SurfaceDesc again;
    EXPECT_FALSE(driver->lockScreen(&again));
    EXPECT_EQ(driver->lockedPixels, screen.pixels) << "a failed lock keeps the pointer of the held one";
    driver->unlockScreen();
    EXPECT_EQ(driver->lockedPixels, nullptr);
    driver->unlockScreen();  // nothing locked: nothing to do
    ASSERT_TRUE(driver->lockScreen(&again));
    driver->unlockScreen();
}

// After a loss that can be restored, locking fails until performSwap restores the screen, empty
// and without a rebuild. After a loss made with the extra false argument, performSwap calls the
// rebuild hook once. Hooks are cleared at the end so later tests run without them.
TEST(SoftwareDrivers, a_lost_screen_is_restored_or_the_device_rebuilt)
{
    platform::Window window("test", 800, 600, false, true);
    DDrawDriverHooks hooks;
    hooks.rebuildDevice = [] { ++rebuilds; };
    setDDrawDriverHooks(hooks);
    for (const SoftwareFactory& f : softwareFactories) {
        SCOPED_TRACE(f.name);
        std::unique_ptr<Renderdriver> driver(f.make(&window, nullptr, DisplaySettings{16, 8, 16, true}));
        ASSERT_NE(driver, nullptr);
        SurfaceDesc screen;
        ASSERT_TRUE(driver->lockScreen(&screen));
        static_cast<uint16_t*>(screen.pixels)[3] = 0x7777;
        driver->unlockScreen();

        // Reset for each factory, so the final count covers only this driver.
        rebuilds = 0;
        platform::VideoDevice::loseDevicesForTesting(true);
        EXPECT_FALSE(driver->lockScreen(&screen)) << "nothing is drawn into a lost screen";
        driver->performSwap();
        EXPECT_EQ(rebuilds, 0);
        ASSERT_TRUE(driver->lockScreen(&screen));
        EXPECT_EQ(static_cast<uint16_t*>(screen.pixels)[3], 0) << "restored empty";
        driver->unlockScreen();

        platform::VideoDevice::loseDevicesForTesting(true, false);
        driver->performSwap();
        EXPECT_EQ(rebuilds, 1);
        platform::VideoDevice::loseDevicesForTesting(false);
    }
    setDDrawDriverHooks({});
}
