/*
 * Checks how the root view routes input to logging probe views. It covers the hover view set by
 * moves with its leave and hover calls, capture and focus, and the routing of keys, buttons and
 * the wheel. It also covers the delayed hint and views deleted in the middle of dispatch. The root
 * converts points to each receiver's own coordinates, so a at (10, 10) sees (40, 40) as (30, 30).
 * Later tests cover the current-root pointer, clipped paint contexts, listener masks, and input
 * arriving through a real window and the game loop.
 */
#include "ProbeView.h"

#include "functional/window/FwWindow.h"
#include "game/ui/InputRecorder.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using Calls = std::vector<std::string>;

// root 200 x 200; a at (10, 10, 50, 50) with child a1 at (5, 5, 10, 10); b at (100, 100, 40, 40).
class Dispatch : public testing::Test {
protected:
    Dispatch()
    {
        a = new ProbeView(log, "a", 3, &root, {10, 10, 50, 50});
        a1 = new ProbeView(log, "a1", 7, a, {5, 5, 10, 10});
        b = new ProbeView(log, "b", 4, &root, {100, 100, 40, 40});
    }
    CallLog log;
    WithGameState env;
    ProbeRoot root{log, {0, 0, 200, 200}};
    ProbeView* a;
    ProbeView* a1;
    ProbeView* b;
};

TEST_F(Dispatch, the_first_move_over_empty_area_makes_the_root_the_hover_view)
{
    root.postMove({190, 5});
    EXPECT_EQ(log.calls, (Calls{"root:hover", "root:move 190,5"}));
    EXPECT_EQ(root.hover, &root);
}

TEST_F(Dispatch, a_change_of_hover_runs_leave_hover_then_the_handler_and_moves_within_only_the_handler)
{
    root.postMove({40, 40});
    root.postMove({41, 42});
    // The drag reaches b as a change of hover, with leave and hover calls first, just as a move
    // would.
    root.postDrag({110, 120});
    root.postDrag({111, 120});
    EXPECT_EQ(log.calls, (Calls{"a:hover", "a:move 30,30", "a:move 31,32", "a:leave", "b:hover", "b:drag 10,20",
                                "b:drag 11,20"}));
}

TEST_F(Dispatch, a_capture_view_takes_moves_in_its_own_coordinates_without_leave_or_hover)
{
    root.postMove({20, 20});
    // (20, 20) hovers a1; taking the capture makes b the hover view, and points outside b then
    // reach it as negative or large local coordinates.
    root.setCapture(b);
    log.clear();
    root.postMove({20, 20});
    root.postDrag({-5, 300});
    EXPECT_EQ(log.calls, (Calls{"b:move -80,-80", "b:drag -105,200"}));
    EXPECT_EQ(root.hover, b);
}

TEST_F(Dispatch, keys_go_to_the_focus_view_and_mouse_buttons_to_capture_or_hover)
{
    root.postMove({111, 111});  // hover b
    root.setFocus(a1);
    root.setCapture(a);
    log.clear();
    // 0x41 goes to the focus view a1 at its own (96, 96), since a1 sits at (15, 15); the right
    // button goes to the capture view a instead.
    root.postPress(0x41);
    root.postRelease(0x41);
    root.postPress(platform::keys::MouseRight);
    root.postRelease(platform::keys::MouseRight);
    EXPECT_EQ(log.calls, (Calls{"a1:press 96,96 65", "a1:release 96,96 65", "a:press 101,101 257",
                                "a:release 101,101 257"}));
    root.setCapture(nullptr);
    log.clear();
    // Once the capture is released, the middle button goes to the hover view b, and the focus
    // stays on a1.
    root.postPress(platform::keys::MouseMiddle);
    EXPECT_EQ(root.focus, a1);
    EXPECT_EQ(log.calls, (Calls{"b:press 11,11 258"}));
}

TEST_F(Dispatch, a_left_press_moves_the_focus_before_the_handler_and_other_presses_never_do)
{
    root.postMove({40, 40});
    IGViewBase* focusSeen = nullptr;
    a->afterPress = [&] { focusSeen = root.focus; };
    root.postPress(platform::keys::MouseRight);
    EXPECT_EQ(root.focus, nullptr);
    root.postPress(platform::keys::MouseLeft);
    EXPECT_EQ(focusSeen, a);
    EXPECT_EQ(root.focus, a);
    root.postMove({190, 190});
    root.postPress(platform::keys::MouseLeft);
    EXPECT_EQ(root.focus, &root);
}

TEST_F(Dispatch, the_wheel_goes_to_capture_or_hover_and_never_to_the_focus_view)
{
    root.setFocus(a1);
    // With nothing hovered and no capture, the wheel reaches no view, yet it still posts an empty
    // hint.
    root.postWheel(120);
    EXPECT_TRUE(log.calls.empty());
    ASSERT_FALSE(env.state.hints.empty());
    EXPECT_EQ(env.state.hints.back().text, "");
    root.postMove({120, 130});
    log.clear();
    root.postWheel(-240);
    EXPECT_EQ(log.calls, (Calls{"b:wheel 20,30 -240"}));
}

TEST_F(Dispatch, the_hint_shows_after_half_a_second_of_rest_and_any_input_restarts_the_delay)
{
    b->setHint("the b hint");
    root.time = 1.0;
    root.postMove({110, 110});
    env.state.hints.clear();
    auto shown = [&] {
        for (auto& h : env.state.hints)
            if (h.text == "the b hint")
                return true;
        return false;
    };
    root.time = 1.5;
    root.postRepaint();
    // Exactly half a second of rest is not enough; at 1.6 it is.
    EXPECT_FALSE(shown());
    new ProbeView(log, "late", 9, &root, {0, 0, 1, 1});  // does not restart the delay
    root.time = 1.6;
    root.postRepaint();
    ASSERT_TRUE(shown());
    for (auto& h : env.state.hints) {
        if (h.text == "the b hint") {
            EXPECT_EQ((std::vector<int>{h.at.x, h.at.y}), (std::vector<int>{110, 110}));
        }
    }
    root.postCooked('x');  // no focus: dropped, but the hint goes
    EXPECT_EQ(env.state.hints.back().text, "");
    env.state.hints.clear();
    // The typed character at 1.6 restarted the delay, so 1.9 is only 0.3 seconds later.
    root.time = 1.9;
    root.postRepaint();
    EXPECT_FALSE(shown());
    // While input is being recorded no hint is shown, even after a long rest.
    inputRecording = true;
    root.time = 5.0;
    root.postRepaint();
    inputRecording = false;
    EXPECT_FALSE(shown());
}

TEST_F(Dispatch, dying_capture_focus_and_hover_views_are_dropped_and_the_hover_found_again)
{
    root.postMove({40, 40});  // hover a
    root.setFocus(a1);
    delete a1;
    EXPECT_EQ(root.focus, nullptr);
    log.clear();
    delete a;  // the hover view: no leave of its own class
    EXPECT_EQ(root.hover, nullptr);
    EXPECT_TRUE(root.hoverDirty);
    EXPECT_EQ(log.calls, Calls{});
    // Only the repaint finds the hover view again, and it does so before b paints.
    root.postRepaint();
    EXPECT_EQ(log.calls, (Calls{"root:hover", "root:move 40,40", "b:paint"}));
    root.postMove({110, 110});
    root.setCapture(b);
    log.clear();
    delete b;
    // Deleting the capture view finds the hover at once, without waiting for a repaint.
    EXPECT_EQ(root.capture, nullptr);
    EXPECT_EQ(root.hover, &root);
    EXPECT_EQ(log.calls, (Calls{"root:hover", "root:move 110,110"}));
}

TEST_F(Dispatch, capture_with_the_hover_view_itself_sends_no_second_hover_and_release_over_empty_area_hovers_the_root)
{
    root.postMove({40, 40});
    log.clear();
    root.setCapture(a);
    EXPECT_TRUE(log.calls.empty());
    root.postMove({180, 180});
    root.setCapture(nullptr);
    // While captured, a gets (180, 180) as (170, 170); releasing the capture then hovers whatever
    // is under the point, here the root.
    EXPECT_EQ(log.calls, (Calls{"a:move 170,170", "a:leave", "root:hover", "root:move 180,180"}));
}

TEST_F(Dispatch, a_leave_handler_that_deletes_the_view_about_to_be_hovered_does_not_break_the_move)
{
    root.postMove({40, 40});
    a->afterLeave = [this] { delete b; b = nullptr; };
    log.clear();
    root.postMove({110, 110});
    // b was under (110, 110); once a's leave handler deletes it, the move falls through to the
    // root.
    EXPECT_EQ(log.calls, (Calls{"a:leave", "root:hover", "root:move 110,110"}));
    EXPECT_EQ(root.hover, &root);
}

TEST_F(Dispatch, a_handler_deleting_its_own_view_leaves_the_root_consistent)
{
    root.postMove({111, 111});
    b->afterPress = [this] {
        ProbeView* dying = b;
        b = nullptr;
        delete dying;
    };
    root.postPress(platform::keys::MouseLeft);
    // The left press first made b the focus; deleting b during its own handler clears both focus
    // and hover, and the repaint after the release hovers the root.
    EXPECT_EQ(root.focus, nullptr);
    EXPECT_EQ(root.hover, nullptr);
    root.postRelease(platform::keys::MouseLeft);
    root.postRepaint();
    EXPECT_EQ(root.hover, &root);
}

TEST_F(Dispatch, focus_and_capture_views_receive_input_while_hidden_or_inactive)
{
    root.setFocus(b);
    b->setVisible(false);
    b->setActive(false);
    root.postPress(0x41);
    // The mouse is still at (0, 0), so b at (100, 100) sees it at (-100, -100).
    EXPECT_EQ(log.calls, (Calls{"b:press -100,-100 65"}));
    root.setCapture(a);
    a->setVisible(false);
    log.clear();
    root.postWheel(1);
    EXPECT_EQ(log.calls, (Calls{"a:wheel -10,-10 1"}));
}

TEST(RootView, deleting_a_root_clears_the_current_root_even_when_a_newer_one_is_current)
{
    auto* first = new IGViewEnvironment({0, 0, 10, 10});
    EXPECT_EQ(currentEnvironment, first);
    auto* second = new IGViewEnvironment({0, 0, 10, 10});
    EXPECT_EQ(currentEnvironment, second);
    // first is not the current root, yet deleting it still clears currentEnvironment.
    delete first;
    EXPECT_EQ(currentEnvironment, nullptr);
    delete second;
}

TEST(RootView, paint_context_of_a_view_sticking_out_holds_its_clipped_size_at_the_origin)
{
    IGViewEnvironment root({0, 0, 100, 100});
    auto* dialog = new IGViewBase(1, &root, {60, 70, 50, 50});
    auto* child = new IGViewBase(2, dialog, {30, 10, 20, 40});
    PaintContext out;
    // The child reaches from (90, 80) to (110, 120) in root coordinates, so clipping to the 100 by
    // 100 root leaves 10 by 20, reported at (0, 0).
    root.getPaint(child, out, false);
    EXPECT_EQ((std::vector<int>{out.rect.x, out.rect.y, out.rect.width, out.rect.height}),
              (std::vector<int>{0, 0, 10, 20}));
    EXPECT_EQ(out.device, nullptr);
}

TEST(RootView, listener_events_reach_only_registered_listeners_sharing_a_bit)
{
    struct Listener : IGCaptionView {
        using IGCaptionView::IGCaptionView;
        void onListenerEvent(uint32_t mask, int32_t data) override { got.push_back(int(mask) * 100 + data); }
        std::vector<int> got;
    };
    IGViewEnvironment root({0, 0, 10, 10});
    // With no listeners registered, a broadcast reaches nobody.
    root.dispatchToListeners(0xFFFFFFFFu, 1);
    auto* l = new Listener(1, &root, {0, 0, 1, 1}, "");
    root.listeners[l] = 0x6;
    // Mask 0x6 shares no bit with 0x1 but does share one with 0x4, so only (4, 2) arrives, stored
    // as 402.
    root.dispatchToListeners(0x1, 1);
    root.dispatchToListeners(0x4, 2);
    EXPECT_EQ(l->got, (std::vector<int>{402}));
    // The listener entry is removed before the root goes out of scope.
    root.listeners.clear();
}

TEST(RootView, window_input_reaches_the_views_through_the_main_loop_and_the_state)
{
    ::setenv("ZK3_HEADLESS", "1", 1);
    // The game, its window and a pushed HintState form the path from window events to the probe
    // root, which the state points at below.
    Game* game = new Game(nullptr);
    theGame = game;
    FwWindow* window = new FwWindow("Editor");
    game->setWindow(window);
    window->show();
    auto* state = new HintState();
    game->pushGameState(state, true, true);
    CallLog log;
    {
        ProbeRoot root(log, {0, 0, 800, 600});
        state->root = &root;
        auto* button = new ProbeView(log, "button", 7, &root, {100, 100, 50, 20});
        using platform::WindowEvent;
        using platform::WindowEventType;
        // Each event is injected into the window's handle and then drained by processEvents, so it
        // is delivered before the next event is injected.
        auto inject = [&](WindowEventType type, int32_t key, int32_t x, int32_t y, int32_t wheel) {
            WindowEvent e;
            e.type = type;
            e.keyCode = key;
            e.x = x;
            e.y = y;
            e.wheelDelta = wheel;
            window->getHandle()->injectEvent(e);
            game->processEvents();
        };
        inject(WindowEventType::MouseMove, 0, 110, 105, 0);
        // Button events carry (0, 0), yet the press is logged at the last move's point, (10, 5) in
        // the button.
        inject(WindowEventType::ButtonDown, 0x100, 0, 0, 0);
        inject(WindowEventType::ButtonUp, 0x100, 0, 0, 0);
        inject(WindowEventType::Wheel, 0, 0, 0, -120);
        EXPECT_EQ(log.calls, (Calls{"button:hover", "button:move 10,5", "button:press 10,5 256",
                                    "button:release 10,5 256", "button:wheel 10,5 -120"}));
        EXPECT_EQ(root.focus, button);
        // The state stops pointing at the root before the root goes out of scope.
        state->root = nullptr;
    }
    // The game is deleted before the window it was given.
    delete game;
    delete window;
    theGame = nullptr;
}

} // namespace
