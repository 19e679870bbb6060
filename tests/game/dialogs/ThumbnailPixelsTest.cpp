// The save page's thumbnail view drawn through the accelerated driver
// (llvmpipe when headless) and read back: the picture at the view's origin,
// the white outline wherever a view larger than the picture leaves it free.
#include "game/dialogs/IGThumbnailView.h"

#include "game/savegame/MapHeader.h"
#include "game/ui/IGImageResource.h"

#include "fixtures/Rgb565.h"
#include "fixtures/ScreenRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

TEST(ThumbnailPixels, a_view_larger_than_the_picture_shows_its_outline_around_it)
{
    constexpr int32_t W = 320;
    ScreenRig rig(W, 240);
    ASSERT_TRUE(rig.ready()) << "no packed data or no OpenGL 2.1 device";
    constexpr int32_t X = 50, Y = 40;
    auto* view = new IGThumbnailView(111, &rig.root(), Rect{X, Y, 130, 100});
    uint16_t* picture = view->image->getPixels();
    std::fill(picture, picture + thumbnailWidth * thumbnailHeight, uint16_t(0xF00F));
    view->image->pixelsChanged();
    const std::vector<uint16_t> pixels = rig.grab();
    auto at = [&](int32_t x, int32_t y) { return pixels[size_t(Y + y) * W + size_t(X + x)]; };
    const Rgb blue = of4444(0xF00F), white = of4444(0xFFFF), black{0, 0, 0};
    // The picture covers the outline where it lies over it.
    EXPECT_TRUE(near565(at(0, 0), blue));
    EXPECT_TRUE(near565(at(119, 89), blue));
    EXPECT_TRUE(near565(at(60, 45), blue));
    // The outline on the right and lower edges; nothing between it and the picture.
    EXPECT_TRUE(near565(at(129, 50), white));
    EXPECT_TRUE(near565(at(60, 99), white));
    EXPECT_TRUE(near565(at(125, 50), black));
    EXPECT_TRUE(near565(at(60, 95), black));
    EXPECT_TRUE(near565(at(131, 50), black));
}

} // namespace
