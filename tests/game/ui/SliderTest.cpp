/*
 * Drives a horizontal IGSlider through the root's posted mouse events and its repaint clock, and
 * checks its value, its thumb position and the codes its NotingParent owner receives. A code is
 * the value shifted left 16 bits, so 655360 is 10 << 16. The release that ends a thumb drag sends
 * the last value plus one; the release after a page step sends nothing extra.
 */
#include "ProbeView.h"

#include "game/ui/IGSlider.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

namespace {

using Codes = std::vector<int32_t>;

// A horizontal slider 0..100 at (0, 0) of its owner, 110 wide: track 100, thumb 10.
class Sliders : public testing::Test {
protected:
    Sliders()
    {
        owner = new NotingParent(&root);
        slider = new IGSlider(5, owner, {0, 0, 110, 16}, false, "");
    }
    // Owner and slider sit at the root's origin, so x is also the slider-local position, and y 5
    // lies inside the 16-pixel height.
    void press(int32_t x)
    {
        root.postMove({x, 5});
        root.postPress(platform::keys::MouseLeft);
    }
    IGViewEnvironment root{{0, 0, 400, 400}};
    NotingParent* owner;
    IGSlider* slider;
};

TEST_F(Sliders, a_press_beside_the_thumb_pages_and_repeats_after_the_countdown_up_to_the_maximum)
{
    // At value 0 the thumb covers 0..9, so 60 is beside it and pages by 10.
    press(60);
    EXPECT_EQ(slider->value, 10);
    EXPECT_EQ(owner->codes, (Codes{655360}));
    root.time = 0.25;  // five steps at 20 a second: still waiting
    root.postRepaint();
    EXPECT_EQ(owner->codes.size(), 1u);
    root.time = 0.31;  // the sixth step repeats once
    root.postRepaint();
    EXPECT_EQ(slider->value, 20);
    root.time = 1.0;
    root.postRepaint();
    EXPECT_EQ(slider->value, 100);
    EXPECT_EQ(owner->codes.back(), 100 << 16);
    root.postRelease(platform::keys::MouseLeft);
    EXPECT_EQ(slider->animRate, 0);
    EXPECT_EQ(owner->codes.back(), 100 << 16);  // no +1 after a page step
    press(2);  // before the thumb, which now sits at the end
    EXPECT_EQ(slider->value, 90);
}

TEST_F(Sliders, dragging_the_thumb_maps_the_pointer_and_the_release_adds_one)
{
    press(3);  // the thumb at value 0 covers 0..9
    EXPECT_TRUE(owner->codes.empty());
    root.postDrag({55, 5});  // L / 2
    EXPECT_EQ(slider->value, 50);
    // Each drag notifies at once: 55 of 110 gave 50, this stops at the maximum 100, and 30 gives
    // 27.
    root.postDrag({500, 5});
    EXPECT_EQ(slider->value, 100);
    root.postDrag({30, 5});
    root.postRelease(platform::keys::MouseLeft);
    EXPECT_EQ(owner->codes, (Codes{50 << 16, 100 << 16, 27 << 16, (27 << 16) + 1}));
}

TEST_F(Sliders, thumb_positions_with_and_without_arrows)
{
    struct Case {
        int32_t value;
        bool arrows;
        int32_t start;
    };
    // The arrows narrow the thumb's range to 12..92, so value 50 starts at 51 with them and 49
    // without.
    slider->firstArrowLength = 12;
    slider->secondArrowLength = 8;
    const Case cases[] = {{0, false, 0}, {100, false, 100}, {50, false, 49}, {0, true, 12}, {100, true, 92},
                          {50, true, 51}};
    for (const Case& c : cases) {
        slider->value = c.value;
        slider->showArrows = c.arrows;
        EXPECT_EQ(slider->getThumbStart(), c.start) << c.value << c.arrows;
        EXPECT_EQ(slider->getThumbEnd(), c.start + 10);
    }
    slider->showArrows = true;
    slider->value = 50;
    press(0);
    EXPECT_EQ(slider->value, 49);  // the arrow step, not the page step
}

TEST_F(Sliders, degenerate_sizes_and_ranges_change_nothing_and_divide_by_nothing)
{
    slider->min = 5;
    slider->max = 3;  // an inverted range
    slider->value = 4;
    // An inverted range puts the thumb at 0, and the full int32 range puts value 7 in the middle,
    // at 50.
    EXPECT_EQ(slider->getThumbStart(), 0);
    slider->max = INT32_MAX;
    slider->min = INT32_MIN;
    slider->value = 7;
    EXPECT_EQ(slider->getThumbStart(), 50);
    // Arrows longer than the slider leave a track of negative length.
    slider->min = 0;
    slider->max = 100;
    slider->showArrows = true;
    slider->firstArrowLength = 60;
    slider->secondArrowLength = 60;
    EXPECT_EQ(slider->getThumbStart(), 59);
    // The thumb starts at 59, so a press at 60 grabs it one pixel in; with a negative track,
    // dragging and releasing keep 7 and notify nothing.
    press(60);
    EXPECT_EQ(slider->grabOffset, 1);
    root.postDrag({50, 5});
    root.postRelease(platform::keys::MouseLeft);
    EXPECT_EQ(slider->value, 7);
    EXPECT_TRUE(owner->codes.empty());
}

TEST_F(Sliders, a_drag_while_another_view_holds_the_capture_is_ignored)
{
    // With the owner holding the capture, even a direct onDrag with a grab offset set moves
    // nothing.
    root.setCapture(owner);
    slider->grabOffset = 0;
    slider->onDrag({55, 5});
    EXPECT_EQ(slider->value, 0);
    EXPECT_TRUE(owner->codes.empty());
}

} // namespace
