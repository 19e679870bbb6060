/*
 * Tests how a game state routes events to its views, paints a frame through display hooks, and
 * registers for window events. The routing fixture installs a Game as theGame and gives a
 * RecordingState two RecordingViews that log into one shared vector. Frames are checked by hooks
 * that log each step. Activation is checked by posting events to two windows' event sources and
 * processing them.
 */
#include "functional/gamestate/GameState.h"

#include "functional/framework/FwStackFrame.h"
#include "functional/framework/Version.h"
#include "functional/window/FwWindow.h"

#include "fixtures/RecordingState.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct RecordingView : GameStateView {
    RecordingView(int32_t x0, int32_t y0, int32_t w, int32_t h, std::vector<std::string>* sink, std::string name)
        : sink(sink), name(std::move(name))
    {
        x = x0;
        y = y0;
        width = w;
        height = h;
    }
    void event(uint32_t, int32_t type, int32_t value) override
    {
        // Splitting into signed 16-bit halves brings negative coordinates back. packed(-5, 7)
        // gives -5 and 7.
        int16_t lx = int16_t(uint32_t(value) & 0xFFFF), ly = int16_t(uint32_t(value) >> 16);
        // Types 3 and 4 carry positions, so they are logged as coordinates. Every other type is
        // logged with its raw value.
        if (type == 3 || type == 4)
            sink->push_back(name + ":" + std::to_string(type) + "@" + std::to_string(lx) + "," + std::to_string(ly));
        else
            sink->push_back(name + ":" + std::to_string(type) + "=" + std::to_string(value));
    }
    void draw(int32_t) override { sink->push_back(name + ":draw"); }
    std::vector<std::string>* sink;
    std::string name;
};

// x goes in the low 16 bits and y in the high. packed(10, 20) is 10 + 20 × 65536 = 1310730.
int32_t packed(int x, int y) { return int32_t((uint32_t(x) & 0xFFFF) | (uint32_t(y) << 16)); }

class GameStateRouting : public testing::Test {
protected:
    void SetUp() override
    {
        // View A covers x 0 to 99 and view B covers x 200 to 299, so x 150 lies on neither.
        game = new Game(nullptr);
        theGame = game;
        state = new RecordingState();
        a = new RecordingView(0, 0, 100, 100, &seen, "A");
        b = new RecordingView(200, 0, 100, 100, &seen, "B");
        state->addView(a);
        state->addView(b);
    }
    void TearDown() override
    {
        // The state is deleted before the game it was made under.
        delete state;
        delete game;
        theGame = nullptr;
        EXPECT_EQ(FwStackFrame::top(), nullptr);  // every operation closed its frame
    }
    Game* game;
    RecordingState* state;
    RecordingView* a;
    RecordingView* b;
    std::vector<std::string> seen;
};

TEST_F(GameStateRouting, moves_enter_leave_and_arrive_in_view_coordinates)
{
    // Moving into A logs enter (48) and then the move at local coordinates. Moving to x 250 logs
    // A's leave (49), B's enter, and the move at 250 - 200 = 50. The stored mouse position stays
    // in screen coordinates.
    state->event(0, 3, packed(10, 20));
    state->event(0, 4, packed(11, 21));  // stays inside: no enter or leave
    state->event(0, 3, packed(250, 5));
    state->event(0, 3, packed(150, 5));  // onto no view
    EXPECT_EQ(seen, (std::vector<std::string>{"A:48=0", "A:3@10,20", "A:4@11,21", "A:49=0", "B:48=0", "B:3@50,5",
                                              "B:49=0"}));
    EXPECT_EQ(state->getHovered(), nullptr);
    EXPECT_EQ(state->getMousePosition().x, 150);
}

TEST_F(GameStateRouting, keys_follow_the_hovered_view_and_characters_the_focus)
{
    // With no hovered view and no focus, both events reach no view but still go to
    // post-processing.
    state->event(0, 1, 0x41);  // nothing hovered
    state->event(0, 6, 'a');   // no focus
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(state->postProcessed.size(), 2u);
    state->event(0, 3, packed(210, 10));
    state->setFocus(a);
    seen.clear();
    // Key type 1 goes to the hovered view B, and character type 6 goes to the focused view A. 0x41
    // logs as 65 and 'a' as 97.
    state->event(0, 1, 0x41);
    state->event(0, 6, 'a');
    EXPECT_EQ(seen, (std::vector<std::string>{"B:1=65", "A:6=97"}));
}

TEST_F(GameStateRouting, a_swallowed_event_still_moves_the_mouse_but_skips_post_processing)
{
    // A swallow hook returning true stops delivery to views and post-processing. The mouse
    // position still updates.
    state->swallow = [](uint32_t, int32_t, int32_t) { return true; };
    state->event(0, 3, packed(-5, 7));
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(state->postProcessed.empty());
    EXPECT_EQ(state->getMousePosition().x, -5);
    EXPECT_EQ(state->getMousePosition().y, 7);
}

TEST_F(GameStateRouting, overlapping_views_go_to_the_lower_address_and_hidden_views_are_not_drawn)
{
    // C covers the whole area, so (5, 5) lies in both A and C but not B. The test expects
    // whichever of those two has the lower address.
    auto* c = new RecordingView(0, 0, 1000, 1000, &seen, "C");
    state->addView(c);
    GameStateView* lowest = std::min({static_cast<GameStateView*>(a), static_cast<GameStateView*>(b),
                                      static_cast<GameStateView*>(c)});
    state->event(0, 3, packed(5, 5));
    GameStateView* expected = lowest == b ? std::min(static_cast<GameStateView*>(a), static_cast<GameStateView*>(c))
                                          : lowest;
    EXPECT_EQ(state->getHovered(), expected);
    c->visible = false;
    seen.clear();
    // With C hidden, only A and B draw, so exactly two draw entries are logged.
    state->draw(0);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "C:draw"), 0);
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(GameStateRouting, removing_the_hovered_view_clears_it_without_a_leave_event)
{
    state->event(0, 3, packed(10, 10));
    state->removeView(a);
    seen.clear();
    EXPECT_EQ(state->getHovered(), nullptr);
    // The move into B logs only B's events, with no leave for the removed A.
    state->event(0, 3, packed(220, 10));
    EXPECT_EQ(seen, (std::vector<std::string>{"B:48=0", "B:3@20,10"}));
    delete a;  // handed back by removeView
}

// The captureless hook lambdas below record into this shared vector.
std::vector<std::string> frameSteps;

TEST(GameStatePaint, the_build_label_is_drawn_unless_the_text_starts_with_gold)
{
    GameDisplayHooks hooks;
    hooks.updateMouseAnimation = [] { frameSteps.push_back("animation"); };
    hooks.drawBuildLabel = [](const char* text) { frameSteps.push_back(std::string("label ") + text); };
    hooks.presentFrame = [] { frameSteps.push_back("present"); };
    setGameDisplayHooks(hooks);
    Game game(nullptr);
    theGame = &game;
    FwWindow window("test");
    auto* state = new RecordingState();
    game.setWindow(&window);
    // Type-64 events are delivered to this state with the window set and the state pushed.
    game.pushGameState(state, true, true);
    char saved[sizeof privateBuild];
    std::memcpy(saved, privateBuild, sizeof saved);

    struct Case {
        const char* build;
        int32_t value;
        std::vector<std::string> steps;
    };
    const Case cases[] = {
        {"gold (Build #47)", 0, {"animation", "present"}},
        {"Gold (Build #47)", 0, {"animation", "label Gold (Build #47)", "present"}},
        {"", 0, {"animation", "label ", "present"}},
        {"beta", 1, {"animation"}},  // drawn, not presented
    };
    for (const Case& c : cases) {
        // privateBuild is overwritten for each case and restored afterwards from the saved copy.
        std::strcpy(privateBuild, c.build);
        frameSteps.clear();
        // Type 64 paints a frame. The label is skipped only when the build text starts with
        // lower-case "gold", so "Gold" still gets one and an empty text gets "label ". Value 1
        // runs only the animation step, with no label and no present.
        state->event(0, 64, c.value);
        EXPECT_EQ(frameSteps, c.steps) << c.build;
    }
    std::memcpy(privateBuild, saved, sizeof saved);
    // Resetting the hooks keeps later tests from logging into frameSteps.
    setGameDisplayHooks(GameDisplayHooks{});
    game.shutdown();
    theGame = nullptr;
}

TEST(GameStateActivation, registration_follows_the_kept_window)
{
    Game game(nullptr);
    theGame = &game;
    FwWindow first("one"), second("two");
    auto* state = new RecordingState();
    game.pushGameState(state, false, false);
    // Activating on the first window makes the state current, and an event posted to that window's
    // source reaches it.
    state->activate(&first);
    EXPECT_EQ(game.getCurrentState(), state);
    game.postEvent(first.getEventSource(), 1, 0x41);
    game.processEvents();
    EXPECT_EQ(state->ofType(1).size(), 1u);

    // Deactivation clears the current state but keeps the window. Reactivating on the second
    // window means only 0x43 arrives, and the event posted to the first window is not delivered.
    state->deactivate(nullptr);
    EXPECT_EQ(game.getCurrentState(), nullptr);
    EXPECT_EQ(state->getWindow(), &first);
    state->activate(&second);
    game.postEvent(first.getEventSource(), 1, 0x42);
    game.postEvent(second.getEventSource(), 1, 0x43);
    game.processEvents();
    ASSERT_EQ(state->ofType(1).size(), 2u);
    EXPECT_EQ(state->ofType(1)[1].value, 0x43);
    game.shutdown();
    theGame = nullptr;
}

} // namespace
