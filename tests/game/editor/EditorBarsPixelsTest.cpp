// The three bars of the editor frame at 1024 x 768, drawn with the sample
// data's pictures and fonts through the accelerated driver (llvmpipe when
// headless) and read back from the screen.
#include "game/editor/EditorEnvironment.h"
#include "game/editor/EditorStatusBar.h"
#include "game/editor/EditorToolBar.h"
#include "game/ui/IGCoolButton.h"

#include "fixtures/Rgb565.h"
#include "fixtures/ScreenRig.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(EditorBarsPixels, menu_tool_and_status_bar_with_a_checked_tool)
{
    constexpr int32_t W = 1024;
    ScreenRig rig(W, 768);
    ASSERT_TRUE(rig.ready()) << "no packed data or no OpenGL 2.1 device";
    ASSERT_TRUE(createEditorEnvironment());
    EditorToolBar* tools = editorEnvironment->toolBar;
    tools->onNotify(tools->toolButtons[2], 2);
    setEditorStatusbarText("Eraser: click on the map");
    const std::vector<uint16_t> pixels = rig.grab();
    shutdownEditorEnvironment();
    ASSERT_EQ(pixels.size(), size_t(W) * 768);
    rig.writeShotIfAsked("ZK3_BARS_SHOT", pixels);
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
