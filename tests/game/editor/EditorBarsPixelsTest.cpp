// The three bars of the editor frame at 1024 x 768, drawn with the sample
// data's pictures and fonts through the accelerated driver (llvmpipe when
// headless) and read back from the screen.
#include "functional/paint/InGamePainterEnvironment.h"
#include "functional/render/D3DDriver.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/EditorStatusBar.h"
#include "game/editor/EditorToolBar.h"
#include "game/state/FontCache.h"
#include "game/state/ImageCache.h"
#include "game/ui/IGCoolButton.h"
#include "game/ui/IGViewEnvironment.h"
#include "platform/Window.h"

#include "fixtures/PackedSampleData.h"
#include "fixtures/Rgb565.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

namespace {

TEST(EditorBarsPixels, menu_tool_and_status_bar_with_a_checked_tool)
{
    constexpr int32_t W = 1024, H = 768;
    PackedSampleData data;
    ASSERT_NE(data.archive, nullptr);
    setenv("ZK3_HEADLESS", "1", 1);
    platform::Window window("bars", W, H, false, true);
    std::unique_ptr<Renderdriver> driver(createD3DDriver(&window, nullptr, DisplaySettings{W, H, 16, true}, nullptr));
    ASSERT_NE(driver, nullptr) << "no OpenGL 2.1 device";
    std::vector<uint16_t> pixels;
    {
        InGamePainterEnvironment painter;
        painter.setDisplaySize(W, H);
        ASSERT_TRUE(painter.init(driver.get()));
        IGViewEnvironment root(Rect{0, 0, W, H});
        root.setPaintDevice(&painter);
        clearImageCache();
        editorScreenRect = Rect{0, 0, W, H};
        ASSERT_TRUE(createEditorEnvironment());
        EditorToolBar* tools = editorEnvironment->toolBar;
        tools->onNotify(tools->toolButtons[2], 2);
        setEditorStatusbarText("Eraser: click on the map");
        root.postRepaint();
        SurfaceDesc screen;
        ASSERT_TRUE(driver->lockScreen(&screen));
        auto* p = static_cast<uint16_t*>(screen.pixels);
        pixels.assign(p, p + size_t(screen.width) * size_t(screen.height));
        driver->unlockScreen();
        shutdownEditorEnvironment();
        painter.init(nullptr);
        editorScreenRect = Rect{};
    }
    clearImageCache();
    flushFonts();
    barFont = nullptr;
    if (const char* shot = std::getenv("ZK3_BARS_SHOT")) {
        std::ofstream out(shot, std::ios::binary);
        out << "P6\n" << W << " " << H << "\n255\n";
        for (uint16_t c : pixels)
            out << char((c >> 11) << 3) << char(((c >> 5) & 63) << 2) << char((c & 31) << 3);
    }
    auto at = [&](int32_t x, int32_t y) { return pixels[size_t(y) * W + size_t(x)]; };
    EXPECT_TRUE(near565(at(1000, 2), of4444(0xF222)));   // menu bar right of the close button
    EXPECT_TRUE(near565(at(12, 7), of4444(0xF333)));     // behind the first title
    EXPECT_TRUE(near565(at(1010, 60), of4444(0xF222)));  // tool bar, right end
    EXPECT_TRUE(near565(at(1000, 760), of4444(0xF222))); // status bar
    EXPECT_TRUE(near565(at(500, 400), Rgb{0, 0, 0}));    // no map view here: the screen stays black
    // The checked eraser button: its overlay's bright ring over the icon's dark edge.
    EXPECT_TRUE(near565(at(9 * 35 + 30, 35 + 30 + 17), of4444(0xFFE5)));
}

} // namespace
