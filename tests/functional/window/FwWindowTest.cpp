/*
 * Tests how FwWindow::translate turns platform window events into the program's events, and how a
 * window drives a Game loop. The fixture creates a Game, sets it as theGame, gives it a shown
 * FwWindow and pushes a RecordingState. Events injected into the platform handle reach that state
 * during processEvents, tagged with the window's event source. TearDown deletes the game before
 * the window and clears theGame.
 */
#include "functional/window/FwWindow.h"

#include "platform/Window.h"

#include "fixtures/RecordingState.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using platform::WindowEvent;
using platform::WindowEventType;

// Fills only the fields translate reads, leaving the rest as WindowEvent's default.
WindowEvent make(WindowEventType type, int32_t key = 0, uint32_t character = 0, int32_t x = 0, int32_t y = 0,
                 int32_t wheel = 0)
{
    WindowEvent e;
    e.type = type;
    e.keyCode = key;
    e.character = character;
    e.x = x;
    e.y = y;
    e.wheelDelta = wheel;
    return e;
}

TEST(FwWindowMessages, platform_events_become_the_program_events)
{
    struct Case {
        WindowEvent in;
        bool posted;
        int32_t type;
        int32_t value;
    };
    // Mouse position is packed as x in the low 16 bits and y in the high 16 bits: x 16 and y -1
    // give 0xFFFF0010. A key-down with key code 0 is not posted.
    const Case cases[] = {
        {make(WindowEventType::Created), true, 16, 0},
        {make(WindowEventType::Activated), true, 33, 1},
        {make(WindowEventType::Deactivated), true, 33, 0},
        {make(WindowEventType::Paint), true, 64, 0},
        {make(WindowEventType::MovedOrResized), true, 32, 0},
        {make(WindowEventType::CloseRequested), true, 17, 0},
        {make(WindowEventType::KeyDown, 0x86), true, 1, 0x86},
        {make(WindowEventType::KeyUp, 0xB0), true, 2, 0xB0},
        {make(WindowEventType::KeyDown, 0), false, 0, 0},
        {make(WindowEventType::Character, 0, ';'), true, 6, ';'},
        {make(WindowEventType::MouseMove, 0, 0, 16, -1), true, 3, int32_t(0xFFFF0010u)},
        {make(WindowEventType::ButtonDown, 0x100), true, 1, 0x100},
        {make(WindowEventType::ButtonUp, 0x101), true, 2, 0x101},
        {make(WindowEventType::ButtonDown, 0x102), true, 1, 0x102},
        {make(WindowEventType::Wheel, 0, 0, 0, 0, -120), true, 5, -120},
    };
    for (const Case& c : cases) {
        GameEvent out{0, 0, 0};
        bool posted = FwWindow::translate(c.in, out);
        EXPECT_EQ(posted, c.posted) << int(c.in.type);
        // Type and value are only compared when both the result and the case say the event was
        // posted.
        if (posted && c.posted) {
            EXPECT_EQ(out.type, c.type) << int(c.in.type);
            EXPECT_EQ(out.value, c.value) << int(c.in.type);
        }
    }
}

class FwWindowLoop : public testing::Test {
protected:
    // The order matters: theGame is set before the window is made, and the window is given to the
    // game and shown before the state is pushed.
    void SetUp() override
    {
        ::setenv("ZK3_HEADLESS", "1", 1);
        game = new Game(nullptr);
        theGame = game;
        window = new FwWindow("Editor");
        game->setWindow(window);
        window->show();
        state = new RecordingState();
        game->pushGameState(state, true, true);
    }
    void TearDown() override
    {
        delete game;
        delete window;
        theGame = nullptr;
    }
    Game* game;
    FwWindow* window;
    RecordingState* state;
};

TEST_F(FwWindowLoop, window_events_are_handled_in_the_pass_that_collects_them)
{
    ASSERT_NE(window->getHandle(), nullptr);
    EXPECT_EQ(window->getHandle()->title(), "Editor");
    state->received.clear();
    window->getHandle()->injectEvent(make(WindowEventType::KeyDown, 0xB0));
    game->processEvents();
    // Read after processing. It must be non-zero, and the recorded event carries it as its source.
    uint32_t source = window->getEventSource();
    EXPECT_NE(source, 0u);
    ASSERT_FALSE(state->ofType(1).empty());
    EXPECT_EQ(state->ofType(1)[0], (Received{source, 1, 0xB0}));
    EXPECT_TRUE(game->isKeyDown(513));
}

// A close request only sets a flag. The handle and the state stack survive, and show() clears the
// flag again.
TEST_F(FwWindowLoop, a_close_request_is_posted_and_the_window_stays)
{
    window->getHandle()->injectEvent(make(WindowEventType::CloseRequested));
    game->processEvents();
    EXPECT_TRUE(window->isCloseRequested());
    EXPECT_NE(window->getHandle(), nullptr);
    EXPECT_FALSE(game->getStateStack().empty());  // no state registers for window life
    window->show();
    EXPECT_FALSE(window->isCloseRequested());
}

// Moving the mouse while active hides the system cursor. After deactivation the cursor shows, but
// mouse moves are still delivered, packed as x | (y << 16).
TEST_F(FwWindowLoop, the_system_cursor_hides_while_active_and_shows_while_inactive)
{
    window->getHandle()->injectEvent(make(WindowEventType::MouseMove, 0, 0, 3, 4));
    game->processEvents();
    EXPECT_FALSE(window->getHandle()->isCursorVisible());
    window->getHandle()->injectEvent(make(WindowEventType::Deactivated));
    game->processEvents();
    window->getHandle()->injectEvent(make(WindowEventType::MouseMove, 0, 0, 5, 6));
    game->processEvents();
    EXPECT_TRUE(window->getHandle()->isCursorVisible());
    EXPECT_EQ(state->ofType(3).back().value, int32_t(5 | (6 << 16)));  // still distributed while inactive
}

TEST(FwWindow, each_window_has_its_own_non_zero_event_source_and_a_copied_title)
{
    // The array is changed after construction, so getTitle must return a copy taken at
    // construction.
    char title[] = "Title";
    FwWindow a(title), b("other");
    title[0] = 'X';
    EXPECT_STREQ(a.getTitle(), "Title");
    EXPECT_NE(a.getEventSource(), 0u);
    EXPECT_NE(a.getEventSource(), b.getEventSource());
    // Starts from non-zero values, so the zeros show that getScreenRect wrote them.
    FwRect rect{1, 2, 3, 4};
    a.getScreenRect(rect);
    EXPECT_EQ(rect.width, 0);
    EXPECT_EQ(rect.x, 0);
}

} // namespace
