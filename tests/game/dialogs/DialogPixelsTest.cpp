// An editor dialog holding "infoview.dlg", drawn with the sample data's
// pictures and fonts through the accelerated driver (llvmpipe when headless)
// and read back from the screen.
#include "functional/dialog/DialogSymbolTable.h"
#include "functional/paint/InGamePainterEnvironment.h"
#include "functional/render/D3DDriver.h"
#include "game/dialogs/DialogLoader.h"
#include "game/dialogs/EditorDialogBase.h"
#include "game/editor/EditorEnvironment.h"
#include "game/state/FontCache.h"
#include "game/state/ImageCache.h"
#include "game/ui/IGImage.h"
#include "game/ui/IGViewEnvironment.h"
#include "platform/Window.h"

#include "fixtures/PackedSampleData.h"
#include "fixtures/Rgb565.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

TEST(DialogPixels, the_frame_title_bar_and_close_picture_of_a_loaded_dialog)
{
    constexpr int32_t W = 640, H = 480;
    PackedSampleData data;
    ASSERT_NE(data.archive, nullptr);
    setenv("ZK3_HEADLESS", "1", 1);
    platform::Window window("dialog", W, H, false, true);
    std::unique_ptr<Renderdriver> driver(createD3DDriver(&window, nullptr, DisplaySettings{W, H, 16, true}, nullptr));
    ASSERT_NE(driver, nullptr) << "no OpenGL 2.1 device";
    std::vector<uint16_t> pixels;
    {
        InGamePainterEnvironment painter;
        painter.setDisplaySize(W, H);
        ASSERT_TRUE(painter.init(driver.get()));
        IGViewEnvironment root(Rect{0, 0, W, H});
        root.setPaintDevice(&painter);
        // Pictures asked for while no data was mounted are cached as missing.
        clearImageCache();
        editorScreenRect = Rect{0, 0, W, H};
        loadBarFont();
        auto* dialog = new EditorDialogBase(9, &root, {54, 15, 532, 450}, "Map information", true, true);
        registerDialogSymbol("quit", 5);
        Rect rect{0, 0, 532, 450};
        dialog->dialogRoot = loadDialog("infoview.dlg", dialog, &rect);
        clearDialogSymbols();
        ASSERT_NE(dialog->dialogRoot->childFromID(5), nullptr);
        root.postRepaint();
        SurfaceDesc screen;
        ASSERT_TRUE(driver->lockScreen(&screen));
        auto* p = static_cast<uint16_t*>(screen.pixels);
        pixels.assign(p, p + size_t(screen.width) * size_t(screen.height));
        driver->unlockScreen();
        painter.init(nullptr);
        editorScreenRect = Rect{};
        barFont = nullptr;
    }
    clearImageCache();
    flushFonts();
    auto at = [&](int32_t x, int32_t y) { return pixels[size_t(y) * W + size_t(x)]; };
    EXPECT_TRUE(near565(at(54 + 10, 15 + 200), of4444(0xF222)));   // background
    EXPECT_TRUE(near565(at(54 + 300, 15 + 30), of4444(0xF555)));    // title bar beside the caption
    EXPECT_TRUE(near565(at(54, 15 + 200), of4444(0xF000)));         // outer frame
    EXPECT_TRUE(near565(at(54 + 1, 15 + 200), of4444(0xF444)));     // inner frame
    EXPECT_TRUE(near565(at(54 + 498 + 15, 15 + 2 + 15), Rgb{1, 1, 1}));  // the middle of the close cross
    EXPECT_TRUE(near565(at(5, 5), Rgb{0, 0, 0}));                   // nothing outside the dialog
}

} // namespace
