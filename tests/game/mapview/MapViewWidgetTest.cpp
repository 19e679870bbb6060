/*
 * Checks the map view widget through MapViewRig, with FakeInput::now as the clock that end times
 * are measured against. Zoom is set directly, by the wheel or by keypad keys, and then moves
 * linearly over 250 ms, one zoomStep at a time. Scrolling is covered from several sides: velocity
 * builds speed in onAnimate and halves when braking, edge and arrow keys set the velocity, and
 * scrollTo interpolates the camera, which the session clamps to the map. The remaining tests cover
 * the tool state stack, where a push replaces the pushed tool and the bottom state stays, and
 * conversion between screen points, map pixels and cells.
 */
#include "game/mapview/IGMapView.h"

#include "MapViewRig.h"

#include <gtest/gtest.h>

using namespace mapview;

TEST(MapViewWidget, set_zoom_truncates_and_clamps)
{
    MapViewRig rig;
    // setZoom truncates toward zero and clamps to the range -4..4: 2.7 gives 2 and 9 gives 4. A
    // zero end time means no change is running.
    for (const auto& [level, expected] : {std::pair{2.7f, 2.0f}, {-2.7f, -2.0f}, {9.0f, 4.0f}, {-9.0f, -4.0f}}) {
        rig.view->setZoom(level);
        EXPECT_EQ(rig.view->zoomLevel, expected) << level;
        EXPECT_EQ(rig.view->zoomTo, expected);
        EXPECT_EQ(rig.view->zoomEndTime, 0u);
    }
}

TEST(MapViewWidget, the_wheel_moves_the_target_by_notches_truncating_toward_zero)
{
    struct Case {
        float target;
        int32_t delta;
        float expected;
    };
    // One notch is 120 wheel units, added to the target and then truncated toward zero and
    // clamped. For example, target -1 with 60 gives -0.5 and then 0, and target 4 with 120 gives 5
    // and then 4.
    for (const Case c : {Case{2, 60, 2}, {-1, 60, 0}, {0, 240, 2}, {4, 120, 4}, {-4, 120, -3}, {4, -120, 3},
                         {-4, -120, -4}}) {
        MapViewRig rig;
        rig.view->setZoom(c.target);
        rig.root.postWheel(c.delta);
        EXPECT_EQ(rig.view->zoomTo, c.expected) << c.target << " " << c.delta;
        // Every wheel event starts a fresh 250 ms change, even when the target does not move.
        EXPECT_EQ(rig.view->zoomEndTime, FakeInput::now + 250);
    }
}

TEST(MapViewWidget, the_zoom_moves_over_250_ms_and_tells_the_parent)
{
    MapViewRig rig;
    // 240 is two notches, so the target becomes 2 from level 0.
    rig.root.postWheel(240);
    rig.root.codes.clear();
    // Half of the 250 ms has passed, so the linear level is halfway at 1.0.
    FakeInput::now += 125;
    rig.view->zoomStep();
    EXPECT_FLOAT_EQ(rig.view->zoomLevel, 1.0f);
    // The viewport zoom is 2 to the power level/3, so level 1 gives the cube root of 2.
    EXPECT_NEAR(rig.vp().zoom, std::pow(2.0, 1.0 / 3), 1e-5);
    // At 325 ms the change is past its end. The first of these steps lands on 2, and the second,
    // with nothing left to do, adds no second notification.
    FakeInput::now += 200;
    rig.view->zoomStep();
    rig.view->zoomStep();
    EXPECT_EQ(rig.view->zoomLevel, 2.0f);
    EXPECT_EQ(rig.root.codes, (std::vector<int32_t>{NOTIFY_ZOOM_CHANGED, NOTIFY_ZOOM_CHANGED}));
}

TEST(MapViewWidget, keypad_plus_at_the_top_level_restarts_the_change_from_the_current_level)
{
    MapViewRig rig;
    rig.view->setZoom(4);
    // This simulates a change that is still running, caught at 3.5 on its way to 4.
    rig.view->zoomLevel = 3.5f;
    rig.click({400, 300});
    // At the top level, plus cannot raise the target past 4, but zoomFrom still restarts from the
    // current 3.5 with a new 250 ms window.
    rig.root.postPress(platform::keys::KeypadPlus);
    EXPECT_EQ(rig.view->zoomTo, 4.0f);
    EXPECT_EQ(rig.view->zoomFrom, 3.5f);
    EXPECT_EQ(rig.view->zoomEndTime, FakeInput::now + 250);
    // End and Home jump to the limits, multiply resets to 0, and minus goes one below the current
    // target of 4.
    for (const auto& [key, target] : {std::pair{platform::keys::End, -4.0f}, {platform::keys::KeypadMultiply, 0.0f}, {platform::keys::Home, 4.0f},
                                      {platform::keys::KeypadMinus, 3.0f}}) {
        rig.root.postPress(key);
        EXPECT_EQ(rig.view->zoomTo, target) << key;
    }
}

TEST(MapViewWidget, velocity_four_needs_three_steps_to_accelerate_and_grows_to_300)
{
    MapViewRig rig;
    const int32_t right[2] = {4, 0};
    rig.view->setScrollVelocity(right);
    // Twenty calls of two steps each never accelerate.
    for (int i = 0; i < 20; ++i)
        rig.view->onAnimate(2, 0);
    EXPECT_EQ(rig.view->scrollSpeed[0], 0);
    for (int i = 1; i <= 80; ++i) {
        // Each ten-step call adds the velocity of 4 once, so the speed after i calls is 4i until
        // it reaches the cap of 300 at i = 75.
        rig.view->onAnimate(10, 0);
        ASSERT_EQ(rig.view->scrollSpeed[0], std::min(4 * i, 300)) << i;
    }
    const int32_t stop[2] = {0, 0};
    rig.view->setScrollVelocity(stop);
    // Removing the session removes the clamp, so the camera's movement during braking shows up.
    rig.vp().setSession(nullptr);  // no clamp at the map's right corner
    const float before = rig.vp().camera[0];
    std::vector<int32_t> speeds;
    for (int i = 0; i < 9; ++i) {
        rig.view->onAnimate(1, 0);
        speeds.push_back(rig.view->scrollSpeed[0]);
    }
    // With the velocity at zero, each call halves the speed, truncating: 300, 150, 75, 37, 18, 9,
    // 4, 2, 1, 0.
    EXPECT_EQ(speeds, (std::vector<int32_t>{150, 75, 37, 18, 9, 4, 2, 1, 0}));
    EXPECT_GT(rig.vp().camera[0], before);  // braking still moves on
}

TEST(MapViewWidget, edge_scrolling_starts_within_twenty_pixels_of_the_edges)
{
    MapViewRig rig;
    rig.view->edgeScrolling = true;
    struct Case {
        int32_t x, y;
        int32_t vx, vy;
    };
    // The view is 800 x 600, so x below 20 scrolls left and x of 780 or more scrolls right; y
    // works the same with 580 as the bottom limit.
    for (const Case c : {Case{19, 300, -4, 0}, {20, 300, 0, 0}, {779, 300, 0, 0}, {780, 300, 4, 0},
                         {400, 19, 0, -4}, {400, 580, 0, 4}}) {
        rig.root.postMove({c.x, c.y});
        EXPECT_EQ(rig.view->scrollVelocity[0], c.vx) << c.x;
        EXPECT_EQ(rig.view->scrollVelocity[1], c.vy) << c.y;
    }
    // A held arrow key still sets its axis while the pointer sits in the middle.
    FakeInput::down = {platform::keys::Up};
    rig.root.postMove({400, 300});
    EXPECT_EQ(rig.view->scrollVelocity[1], -4);
    FakeInput::down.clear();
    // Leaving the view brakes instead of stopping at once.
    rig.root.postMove({10, 300});
    rig.view->onAnimate(10, 0);
    // onLeave zeroes the velocity but keeps the speed built by the last onAnimate, so the view
    // brakes from -4.
    rig.view->onLeave();
    EXPECT_EQ(rig.view->scrollVelocity[0], 0);
    EXPECT_EQ(rig.view->scrollSpeed[0], -4);
    // With edge scrolling off, even a pointer in the corner sets no velocity.
    rig.view->edgeScrolling = false;
    rig.root.postMove({5, 5});
    EXPECT_EQ(rig.view->scrollVelocity[0], 0);
}

TEST(MapViewWidget, arrow_keys_set_one_axis_and_answer_whether_the_view_scrolls_itself)
{
    MapViewRig rig;
    IGMapViewState* state = rig.view->getMapViewState();
    // Each arrow key sets only its own axis. The answer is false while edge scrolling is off.
    EXPECT_FALSE(state->onPress({0, 0}, platform::keys::Left));
    EXPECT_FALSE(state->onPress({0, 0}, platform::keys::Down));
    EXPECT_EQ(rig.view->scrollVelocity[0], -4);
    EXPECT_EQ(rig.view->scrollVelocity[1], 4);
    rig.view->edgeScrolling = true;
    // Releasing Left clears only the x axis; the y velocity from Down stays at 4.
    EXPECT_TRUE(state->onRelease({0, 0}, platform::keys::Left));
    EXPECT_EQ(rig.view->scrollVelocity[0], 0);
    EXPECT_EQ(rig.view->scrollVelocity[1], 4);
    // A key that is not an arrow sets nothing and answers false.
    EXPECT_FALSE(state->onPress({0, 0}, 'Q'));
    rig.click({400, 300});
    // Return is passed up to the root as NOTIFY_MAP_VIEW_ENTER.
    rig.root.postPress(platform::keys::Return);
    EXPECT_EQ(rig.root.codes.back(), NOTIFY_MAP_VIEW_ENTER);
}

TEST(MapViewWidget, a_push_replaces_the_tool_and_one_pop_returns_to_the_bottom_state)
{
    MapViewRig rig;
    IGMapViewState* bottom = rig.view->getMapViewState();
    int deaths = 0;
    auto* first = new CountingState(rig.view, &deaths);
    rig.view->pushMapViewState(first);
    EXPECT_EQ(rig.view->getMapViewState(), first);
    auto* second = new CountingState(rig.view, &deaths);
    // A second push deletes the first tool instead of stacking it, so the stack never holds more
    // than one.
    rig.view->pushMapViewState(second);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(rig.view->getMapViewState(), second);
    EXPECT_EQ(rig.view->stateStack.size(), 1u);
    rig.view->popMapViewState();
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(rig.view->getMapViewState(), bottom);
    // Popping with no tool left keeps the bottom state.
    rig.view->popMapViewState();
    EXPECT_EQ(rig.view->getMapViewState(), bottom);
    // The view deletes the bottom state and a pending tool with itself.
    int owned = 0;
    // The bottom state is handed over in the constructor, and the view owns it from then on.
    auto* view = new CountingEditorView(1, &rig.root, Rect{0, 0, 800, 600}, new CountingState(nullptr, &owned));
    view->pushMapViewState(new CountingState(view, &owned));
    delete view;
    EXPECT_EQ(owned, 2);
}

TEST(MapViewWidget, scrolling_interpolates_and_the_camera_is_clamped_to_the_map)
{
    MapViewRig rig;
    float start[2], target[2];
    cellToMapPixel(start, 8, 8);
    cellToMapPixel(target, 12, 8);
    // The scroll lasts 100 ms, so after 50 ms the camera should be exactly halfway between start
    // and target.
    rig.view->scrollTo(target, 100);
    FakeInput::now += 50;
    rig.view->onAnimate(1, 0);
    EXPECT_FLOAT_EQ(rig.vp().camera[0], (start[0] + target[0]) / 2);
    EXPECT_FLOAT_EQ(rig.vp().camera[1], (start[1] + target[1]) / 2);
    // A duration of 0 makes the next onAnimate land on the target at once.
    rig.view->scrollTo(start, 0);
    rig.view->onAnimate(1, 0);
    EXPECT_EQ(rig.vp().camera[0], start[0]);
    rig.view->onAnimate(0, 0);  // no steps, no change
    // Beyond the 16 x 16 map's lower corner: pulled back onto (16, 16).
    float outside[2], corner[2];
    cellToMapPixel(outside, 40, 30);
    cellToMapPixel(corner, 16, 16);
    // setScrollPosition moves the camera without clamping; the clamp only happens in onAnimate.
    rig.view->setScrollPosition(outside);
    EXPECT_EQ(rig.vp().camera[0], outside[0]);
    rig.view->onAnimate(1, 0);
    EXPECT_FLOAT_EQ(rig.vp().camera[0], corner[0]);
    EXPECT_FLOAT_EQ(rig.vp().camera[1], corner[1]);
    // Without a session nothing is clamped.
    rig.vp().setSession(nullptr);
    rig.view->setScrollPosition(outside);
    rig.view->onAnimate(1, 0);
    EXPECT_EQ(rig.vp().camera[1], outside[1]);
}

TEST(MapViewWidget, view_points_and_cells_convert_both_ways)
{
    MapViewRig rig;
    auto* probe = new CountingState(rig.view, &rig.deaths);
    rig.view->pushMapViewState(probe);
    // For each cell, the screen point of that cell must map back to the same cell, and a move
    // there must highlight it.
    for (const auto& [x, y] : {std::pair{8, 8}, {0, 0}, {15, 15}, {3, 12}, {12, 2}}) {
        const Point<int> p = rig.screenOfCell(x, y);
        EXPECT_EQ(probe->cellAt(p), (Point<int>{x, y})) << x << "," << y;
        rig.view->onMove(p);
        EXPECT_EQ(rig.vp().hiliteCell[0], x);
        EXPECT_EQ(rig.vp().hiliteCell[1], y);
    }
    // The screen centre is the camera; one pixel above the top corner is cell (-1, -1) in the integer form.
    rig.centreOn(0, 0);
    // Cell (x, y) has its top corner at map pixel (64(y - x) + 16384, 32(x + y)), so the centre is
    // on (16384, 0).
    EXPECT_EQ(probe->mapPixelAt({400, 300}), (Point<int>{16384, 0}));
    // Cell lookup rounds down rather than toward zero, so the point just above (0, 0) falls into
    // (-1, -1).
    EXPECT_EQ(probe->cellAt({400, 299}), (Point<int>{-1, -1}));
    // (16447, 63) lies 1 pixel left of and 31 below the top corner of (0, 1) at (16448, 32), so it
    // falls inside that cell's diamond.
    EXPECT_EQ(mapPixelToCell(16384 + 63, 31 + 32), (Point<int>{0, 1}));
    // (16320, 32) is exactly the top corner of (1, 0).
    EXPECT_EQ(mapPixelToCell(16384 - 64, 32), (Point<int>{1, 0}));
}
