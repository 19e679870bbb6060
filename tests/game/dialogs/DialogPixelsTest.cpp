// An editor dialog holding "infoview.dlg", drawn with the sample data's
// pictures and fonts through the accelerated driver (llvmpipe when headless)
// and read back from the screen.
#include "functional/dialog/DialogSymbolTable.h"
#include "game/dialogs/DialogLoader.h"
#include "game/dialogs/EditorDialogBase.h"
#include "game/editor/EditorEnvironment.h"
#include "game/ui/IGImage.h"

#include "fixtures/Rgb565.h"
#include "fixtures/ScreenRig.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(DialogPixels, the_frame_title_bar_and_close_picture_of_a_loaded_dialog)
{
    constexpr int32_t W = 640;
    ScreenRig rig(W, 480);
    ASSERT_TRUE(rig.ready()) << "no packed data or no OpenGL 2.1 device";
    loadBarFont();
    auto* dialog = new EditorDialogBase(9, &rig.root(), {54, 15, 532, 450}, "Map information", true, true);
    registerDialogSymbol("quit", 5);
    Rect rect{0, 0, 532, 450};
    dialog->dialogRoot = loadDialog("infoview.dlg", dialog, &rect);
    clearDialogSymbols();
    ASSERT_NE(dialog->dialogRoot->childFromID(5), nullptr);
    const std::vector<uint16_t> pixels = rig.grab();
    ASSERT_EQ(pixels.size(), size_t(W) * 480);
    auto at = [&](int32_t x, int32_t y) { return pixels[size_t(y) * W + size_t(x)]; };
    EXPECT_TRUE(near565(at(54 + 10, 15 + 200), of4444(0xF222)));   // background
    EXPECT_TRUE(near565(at(54 + 300, 15 + 30), of4444(0xF555)));    // title bar beside the caption
    EXPECT_TRUE(near565(at(54, 15 + 200), of4444(0xF000)));         // outer frame
    EXPECT_TRUE(near565(at(54 + 1, 15 + 200), of4444(0xF444)));     // inner frame
    EXPECT_TRUE(near565(at(54 + 498 + 15, 15 + 2 + 15), Rgb{1, 1, 1}));  // the middle of the close cross
    EXPECT_TRUE(near565(at(5, 5), Rgb{0, 0, 0}));                   // nothing outside the dialog
}

} // namespace
