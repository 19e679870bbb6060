// The file chooser drawn with the sample data through the accelerated driver
// (llvmpipe when headless) and read back from the screen; with
// ZK3_CHOOSER_SHOT set, the screen is also written to that file.
#include "game/dialogs/CmpFileDialog.h"
#include "game/editor/EditorEnvironment.h"
#include "game/main/Configuration.h"

#include "fixtures/Rgb565.h"
#include "fixtures/ScreenRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ChooserPixels, the_chooser_stands_right_of_and_below_the_centre_with_its_list_open)
{
    constexpr int32_t W = 1024, H = 768;
    ScreenRig rig(W, H);
    ASSERT_TRUE(rig.ready()) << "no packed data or no OpenGL 2.1 device";
    const Configuration saved = theConfiguration;
    theConfiguration.width = W;
    theConfiguration.height = H;
    loadBarFont();
    setFileSearch([](const std::string&) { return std::vector<std::string>{"north.ca", "south.ca", "current.ca"}; });
    auto* chooser = new CmpFileDialog(30000, &rig.root(), Rect{}, {"/maps", "current.ca", "/*.ca"}, true);
    const std::vector<uint16_t> pixels = rig.grab();
    rig.writeShotIfAsked("ZK3_CHOOSER_SHOT", pixels);
    ASSERT_EQ(pixels.size(), size_t(W) * H);
    auto at = [&](int32_t x, int32_t y) { return pixels[size_t(y) * W + size_t(x)]; };
    const int32_t x = 362, y = 284;
    EXPECT_TRUE(near565(at(x, y + 200), of4444(0xF000)));             // outer frame
    EXPECT_TRUE(near565(at(x + 330, y + 10), of4444(0xF555)));        // title bar
    EXPECT_TRUE(near565(at(x + 320, y + 220), of4444(0xF222)));       // background below the buttons
    EXPECT_FALSE(near565(at(x + 40 + 24, y + 185 + 12), of4444(0xF222))) << "the OK picture";
    EXPECT_FALSE(near565(at(x + 250 + 24, y + 185 + 12), of4444(0xF222))) << "the Cancel picture";
    EXPECT_TRUE(near565(at(x - 1, y + 100), Rgb{0, 0, 0}));           // nothing left of the dialog
    EXPECT_EQ(chooser->itemStore.getItemText(0), "current.ca");
    delete chooser;
    setFileSearch(nullptr);
    theConfiguration = saved;
}

} // namespace
