/*
 * Fades an alpha image by stepping the environment clock and posting repaints, checking that alpha
 * clamps at 0 and 1 and when the animation rate drops to zero.
 */
#include "game/ui/IGImage.h"
#include "game/ui/IGViewEnvironment.h"

#include <gtest/gtest.h>

namespace {

TEST(AlphaImage, fading_out_stops_once_alpha_passes_zero)
{
    IGViewEnvironment root({0, 0, 100, 100});
    auto* image = new IGAlphaImage(1, &root, {0, 0, 10, 10}, "");
    image->fadeSpeed = -0.25f;
    image->beginAnimate(1, 0);
    for (int step = 1; step <= 4; ++step) {
        root.time = step;
        root.postRepaint();
    }
    EXPECT_EQ(image->alpha, 0.0f);
    EXPECT_EQ(image->animRate, 1);
    // Only this extra frame, after alpha has already reached zero, stops the animation.
    root.time = 5;
    root.postRepaint();
    EXPECT_EQ(image->alpha, 0.0f);
    EXPECT_EQ(image->animRate, 0);
    image->fadeSpeed = 0.75f;
    image->restartAnimate(1);
    root.time = 7;
    root.postRepaint();
    EXPECT_EQ(image->alpha, 1.0f);
    EXPECT_EQ(image->animRate, 0);
}

} // namespace
