#include "game/mapview/LogoScreen.h"

#include "functional/paint/InGamePainterEnvironment.h"
#include "functional/render/D3DDriver.h"
#include "functional/render/DataCache.h"
#include "platform/GraphicsDevice.h"
#include "platform/Window.h"
#include "zk3archive/Archive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The logo from the packed sample data, drawn by the drawing context on the
// accelerated driver: run headless and, under Xvfb, into a shown window.
void drawLogoFromSampleData(bool headless)
{
    setenv("ZK3_HEADLESS", headless ? "1" : "0", 1);
    ArchiveSystem* system = nullptr;
    ASSERT_TRUE(getArchiveSystem(&system) && system);
    Archive* archive = nullptr;
    std::string path = std::string(ZK3_BINARY_DIR) + "/data/zk3.ca";
    ASSERT_TRUE(system->openArchive(path.c_str(), &archive) && archive) << path;
    theDataCache().setArchive(archive);
    platform::Window window("logo", 640, 480, false, headless);
    window.show();
    std::unique_ptr<Renderdriver> driver(createD3DDriver(&window, nullptr, DisplaySettings{640, 480, 16, true}, nullptr));
    ASSERT_NE(driver, nullptr);
    PainterEnvironmentHooks hooks;
    hooks.drawLogoScreen = drawLogoScreen;
    setPainterEnvironmentHooks(hooks);
    {
        InGamePainterEnvironment painter;
        painter.setDisplaySize(640, 480);
        ASSERT_TRUE(painter.init(driver.get()));
        SurfaceDesc screen;
        ASSERT_TRUE(driver->lockScreen(&screen));
        auto at = [&](int x, int y) { return static_cast<uint16_t*>(screen.pixels)[y * screen.width + x]; };
        EXPECT_EQ(at(5, 5), 0);  // black around the logo
        EXPECT_EQ(at(635, 475), 0);
        // Inside the panel, away from the letters and the soft edge: dark blue-grey.
        uint16_t panel = at(175, 195);
        EXPECT_NE(panel, 0);
        EXPECT_LT(panel >> 11, 4);
        driver->unlockScreen();
        // The visible frame is the presented one.
        std::vector<uint16_t>& front = static_cast<D3DDriver*>(driver.get())->graphicsDevice()->front();
        EXPECT_EQ(front[size_t(195) * 640 + 175], panel);
        painter.init(nullptr);
    }
    setPainterEnvironmentHooks({});
    theDataCache().clear();
    theDataCache().setArchive(nullptr);
    archive->release();
    system->release();
}

} // namespace

TEST(LogoScreen, sample_logo_is_drawn_centred_on_black_headless)
{
    drawLogoFromSampleData(true);
}

TEST(LogoScreen, sample_logo_is_drawn_centred_on_black_in_a_window)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    drawLogoFromSampleData(false);
}
