/*
 * Checks the pixel conversion and clipping of copyImageToSurface, and how videoCreateDevice walks
 * the configured candidate list in a headless game. The fixture builds the game and its window,
 * sets a 320 x 240 configuration, and in TearDown destroys the device and clears the display hooks
 * before it deletes the window and game and restores the configuration. Tests pick candidates
 * through useCandidates, then use environment switches and hook structs to refuse OpenGL, refuse
 * the drawing context or lose screens. They check the driver, the cursor surfaces and what
 * survives a rebuild started from inside a swap.
 */
#include "game/main/DisplayDevice.h"

#include "fixtures/PackedSampleData.h"
#include "functional/fs/StringTable.h"

#include "functional/framework/Game.h"
#include "functional/paint/InGamePainterEnvironment.h"
#include "functional/render/D3DDriver.h"
#include "functional/render/DDrawNTDriver.h"
#include "functional/render/Renderdriver.h"
#include "platform/GraphicsDevice.h"
#include "platform/Video.h"
#include "functional/window/FwWindow.h"
#include "game/main/Configuration.h"
#include "platform/Window.h"

#include <cstring>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Fills the destination with 0x5555 so untouched pixels can be told apart from cleared ones.
SurfaceDesc surface16(std::vector<uint16_t>& pixels, int32_t width, int32_t height)
{
    pixels.assign(size_t(width) * height, 0x5555);
    return makeArgb4444Desc(width, height, pixels.data());
}

// A headless game with its window, and a candidate list of the test's choice.
struct DeviceFixture : ::testing::Test {
    Configuration saved = theConfiguration;
    FwWindow* window = nullptr;

    void SetUp() override
    {
        setenv("ZK3_HEADLESS", "1", 1);
        theGame = new Game(nullptr);
        window = new FwWindow("test");
        theGame->setWindow(window);
        window->show();
        fillDefaultCursorPicture();
        theConfiguration.width = 320;
        theConfiguration.height = 240;
        theConfiguration.refresh = -1;
        std::memset(theConfiguration.device, 0, 16);
    }
    void TearDown() override
    {
        // Destroys the device while the window and game it used still exist.
        videoDestroyDevice();
        setDisplayDeviceHooks(DisplayDeviceHooks{});
        delete window;
        delete theGame;
        theGame = nullptr;
        theConfiguration = saved;
    }
    void useCandidates(std::vector<uint32_t> codes)
    {
        theConfiguration.candidateCount = uint32_t(codes.size());
        for (size_t i = 0; i < codes.size(); ++i)
            theConfiguration.candidates[i] = codes[i];
    }
};

// Kept at namespace scope so the captureless bind hook can count its calls.
int bindings = 0;

} // namespace

TEST(CopyImageToSurface, converts_opaque_magenta_to_argb4444)
{
    std::vector<uint16_t> pixels;
    SurfaceDesc destination = surface16(pixels, 1, 1);
    // Opaque magenta in 8-bit channels; the top four bits of each channel give 0xFF0F in ARGB
    // 4444.
    uint32_t magenta = 0xFFFF00FF;
    SurfaceDesc source{1, 1, &magenta, 4, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    const int32_t origin[2] = {0, 0};
    ASSERT_TRUE(copyImageToSurface(destination, source, origin));
    EXPECT_EQ(pixels[0], 0xFF0F);
}

TEST(CopyImageToSurface, clips_on_every_side_and_clears_the_rest)
{
    struct Case {
        const char* what;
        int32_t sourceSize;
        int32_t x, y;
        int32_t firstX, firstY, endX, endY;  // the written area of the 64 x 64 destination
    };
    // At (-10, -4) a 16-pixel picture covers destination columns 0 to 5 and rows 0 to 11; at (70,
    // -30) nothing overlaps, so the whole destination is cleared.
    const Case cases[] = {
        {"larger picture at the origin", 100, 0, 0, 0, 0, 64, 64},
        {"beyond the right and bottom", 16, 60, 62, 60, 62, 64, 64},
        {"beyond the left and top", 16, -10, -4, 0, 0, 6, 12},
        {"entirely outside", 16, 70, -30, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint16_t> pixels;
        SurfaceDesc destination = surface16(pixels, 64, 64);
        std::vector<uint16_t> picture(size_t(c.sourceSize) * c.sourceSize);
        for (int32_t y = 0; y < c.sourceSize; ++y)
            for (int32_t x = 0; x < c.sourceSize; ++x)
                picture[size_t(y) * c.sourceSize + x] = uint16_t(0x8000 | (y << 7) | x);
        const int32_t position[2] = {c.x, c.y};
        ASSERT_TRUE(copyImageToSurface(destination, makeArgb4444Desc(c.sourceSize, c.sourceSize, picture.data()), position));
        for (int32_t y = 0; y < 64; ++y) {
            for (int32_t x = 0; x < 64; ++x) {
                bool inside = x >= c.firstX && x < c.endX && y >= c.firstY && y < c.endY;
                uint16_t expected = inside ? uint16_t(0x8000 | ((y - c.y) << 7) | (x - c.x)) : 0;
                ASSERT_EQ(pixels[size_t(y) * 64 + x], expected) << x << "," << y;
            }
        }
    }
}

TEST(CopyImageToSurface, refuses_a_destination_or_source_of_another_depth)
{
    std::vector<uint16_t> pixels;
    SurfaceDesc destination = surface16(pixels, 2, 2);
    uint32_t source[4] = {};
    const int32_t origin[2] = {0, 0};
    SurfaceDesc wrongDestination = destination;
    wrongDestination.bitsPerPixel = 32;
    // A 32-bit destination is refused before anything is written.
    EXPECT_FALSE(copyImageToSurface(wrongDestination, makeArgb4444Desc(2, 2, source), origin));
    EXPECT_EQ(pixels[0], 0x5555);  // untouched
    // A 24-bit source is refused only after the destination has been cleared.
    EXPECT_FALSE(copyImageToSurface(destination, SurfaceDesc{2, 2, source, 6, 24, 0, 0, 0, 0}, origin));
    EXPECT_EQ(pixels[0], 0);  // cleared all the same
}

using VideoCreateDevice = DeviceFixture;

TEST_F(VideoCreateDevice, takes_the_first_candidate_that_can_be_made)
{
    // Without OpenGL the accelerated candidate cannot be made.
    setenv("ZK3_REFUSE_GL", "1", 1);
    // D3D cannot be made, and a set cursorSurface rules out the null driver, so the driver comes
    // from DEVICE_DDRAW, reached past DEVICE_NONE.
    useCandidates({DEVICE_D3D, DEVICE_NONE, DEVICE_DDRAW, DEVICE_NULL});
    ASSERT_TRUE(videoCreateDevice());
    // Unset at once so the switch cannot reach later tests.
    unsetenv("ZK3_REFUSE_GL");
    ASSERT_NE(theRenderDriver, nullptr);
    ASSERT_NE(cursorSurface, nullptr);
    EXPECT_EQ(cursorStagingSurface, nullptr);  // the software driver refuses kind 3
    EXPECT_EQ(theRenderDriver->cursorSurface, cursorSurface);
    EXPECT_TRUE(theRenderDriver->cursorShown);
    EXPECT_EQ(lastCursorFrame, -1);
    SurfaceDesc desc;
    ASSERT_TRUE(cursorSurface->lock(&desc));
    // The cursor surface is 64 x 64, and both its first and last pixels come from the first cursor
    // picture.
    EXPECT_EQ(static_cast<uint16_t*>(desc.pixels)[0], 0xFF0F);  // the first picture, opaque magenta
    EXPECT_EQ(static_cast<uint16_t*>(desc.pixels)[64 * 64 - 1], 0xFF0F);
    cursorSurface->unlock();
    // The window takes the configured width of 320.
    EXPECT_EQ(window->getHandle()->width(), 320);
}

TEST_F(VideoCreateDevice, null_driver_runs_without_cursor_surfaces)
{
    useCandidates({DEVICE_NULL});
    ASSERT_TRUE(videoCreateDevice());
    EXPECT_NE(theRenderDriver, nullptr);
    EXPECT_EQ(cursorSurface, nullptr);
    EXPECT_EQ(cursorStagingSurface, nullptr);
    EXPECT_TRUE(theRenderDriver->cursorShown);
}

TEST_F(VideoCreateDevice, fails_when_no_candidate_makes_a_driver)
{
    // An explicit DEVICE_NONE and an empty list both fail and leave no driver.
    for (std::vector<uint32_t> codes : {std::vector<uint32_t>{DEVICE_NONE}, std::vector<uint32_t>{}}) {
        useCandidates(codes);
        EXPECT_FALSE(videoCreateDevice());
        EXPECT_EQ(theRenderDriver, nullptr);
    }
}

TEST_F(VideoCreateDevice, the_failure_box_shows_its_text_under_its_own_caption)
{
    PackedSampleData data;
    ASSERT_NE(data.archive, nullptr);
    // Two string-table entries from the packed sample data: the box's text and its caption.
    const std::string text = loadTableString(41050);
    const std::string caption = loadTableString(41006);
    ASSERT_FALSE(caption.empty());
    ASSERT_NE(text, caption);
    useCandidates({DEVICE_NONE});
    testing::internal::CaptureStderr();
    EXPECT_FALSE(videoCreateDevice());
    const std::string log = testing::internal::GetCapturedStderr();
    // Headless, the box is logged as the bracketed caption followed by the first line of the text.
    EXPECT_NE(log.find("[" + caption + "] " + text.substr(0, text.find('\n'))), std::string::npos) << log;
}

TEST_F(VideoCreateDevice, stops_after_a_few_refusals_of_the_drawing_context)
{
    useCandidates({DEVICE_NULL});
    // Reset because the counter outlives each test.
    bindings = 0;
    DisplayDeviceHooks hooks;
    hooks.drawingContextExists = [] { return true; };
    // Refuses and counts every real driver, and accepts only a null one.
    hooks.bindDrawingContext = [](Renderdriver* driver) {
        if (driver)
            ++bindings;
        return driver == nullptr;
    };
    setDisplayDeviceHooks(hooks);
    EXPECT_FALSE(videoCreateDevice());
    // One refused binding per attempt; then videoCreateDevice gives up and leaves no driver.
    EXPECT_EQ(bindings, MAX_DEVICE_ATTEMPTS);
    EXPECT_EQ(theRenderDriver, nullptr);

    // With every binding accepted, the same hooks let creation succeed.
    hooks.bindDrawingContext = [](Renderdriver*) { return true; };
    setDisplayDeviceHooks(hooks);
    EXPECT_TRUE(videoCreateDevice());
}

TEST_F(VideoCreateDevice, the_accelerated_driver_binds_the_drawing_context)
{
    useCandidates({DEVICE_D3D, DEVICE_DDRAW, DEVICE_NONE});
    // Exists before videoCreateDevice, which then points it at the new driver and marks it
    // accelerated.
    auto* painter = new InGamePainterEnvironment();
    ASSERT_TRUE(videoCreateDevice());
    ASSERT_NE(theRenderDriver, nullptr);
    EXPECT_TRUE(theRenderDriver->isAccelerated());
    EXPECT_NE(cursorStagingSurface, nullptr);
    EXPECT_TRUE(painter->accelerated);
    EXPECT_GE(painter->textures.size(), MIN_TEXTURES);
    EXPECT_EQ(painter->driver, theRenderDriver);
    // A lost screen rebuilds the device from inside the swap; the frame-time ring stays.
    D3DDriverHooks hooks;
    hooks.rebuildDevice = [] { videoCreateDevice(); };
    setD3DDriverHooks(hooks);
    int32_t cursorBefore = frameTimeCursor;
    // The newest frame time, one slot behind the cursor in the ring.
    double newest = frameTimes[(cursorBefore + FRAME_TIME_SLOTS - 1) % FRAME_TIME_SLOTS];
    // Losing the screens makes performSwap run the rebuild hook, which calls videoCreateDevice
    // again.
    platform::GraphicsDevice::loseScreensForTesting(true);
    theRenderDriver->performSwap();
    EXPECT_EQ(frameTimeCursor, (cursorBefore + 4) % FRAME_TIME_SLOTS);  // the new binding's four logo frames
    EXPECT_EQ(frameTimes[(cursorBefore + FRAME_TIME_SLOTS - 1) % FRAME_TIME_SLOTS], newest);
    ASSERT_NE(theRenderDriver, nullptr);
    EXPECT_EQ(painter->driver, theRenderDriver);
    EXPECT_TRUE(painter->accelerated);
    setD3DDriverHooks({});
    delete painter;
}

TEST_F(VideoCreateDevice, without_opengl_and_sixteen_bits_no_device_is_found)
{
    setenv("ZK3_REFUSE_GL", "1", 1);
    // With OpenGL refused and 32 bits asked for, no candidate can be made, software ones included.
    theConfiguration.bitsPerPixel = 32;
    useCandidates({DEVICE_D3D, DEVICE_DDRAW, DEVICE_DDRAW_NT, DEVICE_NONE});
    EXPECT_FALSE(videoCreateDevice());
    EXPECT_EQ(theRenderDriver, nullptr);
    unsetenv("ZK3_REFUSE_GL");
}

TEST_F(VideoCreateDevice, each_software_code_makes_its_own_driver)
{
    struct Case {
        std::vector<uint32_t> codes;
        bool nt;
    };
    // DEVICE_DDRAW_NT gives a DDrawNTDriver, which is also a DDrawDriver; DEVICE_DDRAW gives a
    // plain DDrawDriver, and the DEVICE_DDRAW_NT after it is never reached.
    for (const Case& c : {Case{{DEVICE_DDRAW_NT, DEVICE_NONE}, true}, Case{{DEVICE_DDRAW, DEVICE_DDRAW_NT}, false}}) {
        useCandidates(c.codes);
        ASSERT_TRUE(videoCreateDevice());
        EXPECT_EQ(dynamic_cast<DDrawNTDriver*>(theRenderDriver) != nullptr, c.nt);
        EXPECT_NE(dynamic_cast<DDrawDriver*>(theRenderDriver), nullptr);
        EXPECT_NE(cursorSurface, nullptr);
    }
}

TEST_F(VideoCreateDevice, a_lost_software_screen_rebuilds_the_device_from_inside_the_swap)
{
    useCandidates({DEVICE_DDRAW_NT, DEVICE_NONE});
    ASSERT_TRUE(videoCreateDevice());
    // Kept only to call its swap; after the rebuild it points at a deleted driver.
    Renderdriver* before = theRenderDriver;
    DDrawDriverHooks hooks;
    hooks.rebuildDevice = [] { videoCreateDevice(); };
    setDDrawDriverHooks(hooks);
    platform::VideoDevice::loseDevicesForTesting(true, false);
    // The old driver is deleted inside its own swap; the sanitizer sees any later touch.
    before->performSwap();
    // The loss is lifted so the rebuilt driver can lock its screen below.
    platform::VideoDevice::loseDevicesForTesting(false);
    setDDrawDriverHooks({});
    ASSERT_NE(theRenderDriver, nullptr);
    EXPECT_NE(dynamic_cast<DDrawNTDriver*>(theRenderDriver), nullptr);
    // The rebuilt driver is given the current cursor surface.
    EXPECT_EQ(theRenderDriver->cursorSurface, cursorSurface);
    SurfaceDesc screen;
    ASSERT_TRUE(theRenderDriver->lockScreen(&screen));
    theRenderDriver->unlockScreen();
}
