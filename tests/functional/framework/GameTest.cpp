/*
 * Drives the Game main loop through its public calls: each case posts events with postEvent, runs
 * one pass with processEvents or the whole loop with execute, and reads back what a RecordingState
 * received. The fixture makes the new Game the global theGame and resets the display hooks both
 * before and after each case, so hooks set by one case do not reach the next. The cases cover
 * mouse and key tracking, activation, idle and paint passes, and events posted from handlers. They
 * also cover unknown types, state stack changes made during a pass, receiver registration, and the
 * trace left when a receiver throws.
 */
#include "functional/framework/Game.h"
#include "functional/framework/Trace.h"
#include "functional/gamestate/GameState.h"

#include "fixtures/RecordingState.h"

#include <gtest/gtest.h>

namespace {

class GameLoop : public testing::Test {
protected:
    void SetUp() override
    {
        game = new Game(nullptr);
        theGame = game;
        setGameDisplayHooks(GameDisplayHooks{});
    }
    void TearDown() override
    {
        setGameDisplayHooks(GameDisplayHooks{});
        delete game;
        // theGame is cleared after the delete, so the global never points at a freed Game between
        // cases.
        theGame = nullptr;
    }
    RecordingState* pushState(bool* deleted = nullptr)
    {
        auto* state = new RecordingState(deleted);
        // States pushed with true, true receive the posted events below without a
        // registerEventReceiver call, unlike the false, false push in the receiver test.
        game->pushGameState(state, true, true);
        return state;
    }
    Game* game = nullptr;
};

// Puts x in the low 16 bits and y in the high 16; packed(16, -1) gives 0xFFFF0010, and the test
// reads y back as -1 from getMousePosition.
int32_t packed(int x, int y) { return int32_t((uint32_t(x) & 0xFFFF) | (uint32_t(y) << 16)); }

TEST_F(GameLoop, moves_become_drags_while_a_mouse_button_is_down)
{
    RecordingState* state = pushState();
    // The same value 0x100 goes down (type 1) and up (type 2), so the button is held for the first
    // move only.
    game->postEvent(0, 1, 0x100);
    game->postEvent(0, 3, packed(16, -1));
    game->postEvent(0, 2, 0x100);
    game->postEvent(0, 3, packed(5, 6));
    game->processEvents();
    std::vector<Received> mouse;
    for (const Received& r : state->received)
        if (r.type == 3 || r.type == 4)
            mouse.push_back(r);
    // Only the two moves are kept; the button events and each pass's idle and paint are filtered
    // out above.
    ASSERT_EQ(mouse.size(), 2u);
    // The move posted while the button was down arrives as type 4 with its value unchanged.
    EXPECT_EQ(mouse[0], (Received{0, 4, packed(16, -1)}));
    EXPECT_EQ(mouse[1], (Received{0, 3, packed(5, 6)}));
    GamePoint p;
    game->getMousePosition(p);
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 6);
    // With no button down the move stays type 3 and the position follows it, including the
    // negative y.
    game->postEvent(0, 3, packed(16, -1));
    game->processEvents();
    game->getMousePosition(p);
    EXPECT_EQ(p.x, 16);
    EXPECT_EQ(p.y, -1);
}

TEST_F(GameLoop, key_states_answer_single_keys_and_either_modifier)
{
    pushState();
    struct Case {
        int32_t down;
        int32_t asked;
        bool expected;
    };
    // Each case presses one code, asks about a possibly different one and expects the answer. 512,
    // 513 and 514 each answer true for two different pressed codes, for example 512 for 0x8C and
    // 0x8A, and false for a code that belongs to another of them. A plain code such as 0x41
    // answers only for itself.
    const Case cases[] = {
        {0x8C, 512, true}, {0x8A, 512, true}, {0xB0, 513, true}, {0x86, 513, true}, {0xB4, 514, true},
        {0x8E, 514, true}, {0x8C, 513, false}, {0x8C, 515, false}, {0x8C, -1, false}, {0x41, 0x41, true},
        {0x41, 0x42, false},
    };
    for (const Case& c : cases) {
        game->postEvent(0, 1, c.down);
        game->processEvents();
        EXPECT_EQ(game->isKeyDown(c.asked), c.expected) << std::hex << c.down << " asked " << c.asked;
        // Releasing must clear the answer again, so no case leaks into the next one.
        game->postEvent(0, 2, c.down);
        game->processEvents();
        EXPECT_FALSE(game->isKeyDown(c.asked));
    }
    game->postEvent(0, 1, 600);  // outside the table: distributed, no state kept
    game->processEvents();
    EXPECT_FALSE(game->isKeyDown(600));
}

TEST_F(GameLoop, activation_changes_are_acted_on_once_and_reactivation_clears_keys)
{
    // The hook lambda captures nothing, so the counter is a static; it is reset here because
    // statics outlive a single case.
    static int reactivations;
    reactivations = 0;
    GameDisplayHooks hooks;
    hooks.reactivated = [] { ++reactivations; };
    setGameDisplayHooks(hooks);
    RecordingState* state = pushState();

    game->postEvent(0, 1, 0x41);
    game->postEvent(0, 33, 1);  // already active: dropped
    game->postEvent(0, 33, 0);
    game->postEvent(0, 33, 0);  // already inactive: dropped
    game->processEvents();
    EXPECT_TRUE(game->isInactive());
    EXPECT_EQ(state->ofType(33), (std::vector<Received>{{0, 33, 0}}));
    EXPECT_EQ(reactivations, 0);
    // Deactivating keeps the held key recorded; only the later reactivation clears it and calls
    // the hook.
    EXPECT_TRUE(game->isKeyDown(0x41));

    game->postEvent(0, 33, 1);
    game->processEvents();
    EXPECT_FALSE(game->isInactive());
    EXPECT_FALSE(game->isKeyDown(0x41));
    EXPECT_EQ(reactivations, 1);
    // Both real changes reached the state; the two dropped ones never did.
    EXPECT_EQ(state->ofType(33).size(), 2u);
}

TEST_F(GameLoop, an_inactive_pass_idles_without_painting_unless_a_paint_is_posted)
{
    RecordingState* state = pushState();
    game->postEvent(0, 33, 0);
    game->processEvents();
    // The deactivating pass is cleared away, so only what an inactive pass produces is checked: a
    // lone type 65.
    state->received.clear();
    game->processEvents();
    EXPECT_EQ(state->received, (std::vector<Received>{{0, 65, 0}}));
    state->received.clear();
    game->postPaintEvent();
    game->processEvents();
    // A posted paint adds type 64 before the 65 here, whereas the active passes below end with 65
    // and then 64.
    EXPECT_EQ(state->received, (std::vector<Received>{{0, 64, 0}, {0, 65, 0}}));
}

TEST_F(GameLoop, events_posted_by_receivers_wait_for_the_next_pass)
{
    RecordingState* state = pushState();
    // The type 6 posted while type 5 is being handed out is not delivered in the same pass; it
    // arrives first in the next one.
    state->onEvent = [this](int32_t type, int32_t) {
        if (type == 5)
            game->postEvent(0, 6, 'x');
    };
    game->postEvent(0, 5, 120);
    game->processEvents();
    EXPECT_EQ(state->received, (std::vector<Received>{{0, 5, 120}, {0, 65, 0}, {0, 64, 0}}));
    state->received.clear();
    game->processEvents();
    EXPECT_EQ(state->received, (std::vector<Received>{{0, 6, 'x'}, {0, 65, 0}, {0, 64, 0}}));
}

TEST_F(GameLoop, unknown_event_types_reach_no_receiver)
{
    RecordingState* state = pushState();
    // The list mixes zero, a negative and values next to types used elsewhere, such as 34 beside
    // 33 and 66 beside 65.
    for (int32_t type : {0, 7, 34, 47, 51, 63, 66, -1})
        game->postEvent(0, type, 1);
    game->processEvents();
    // Only the idle and paint events that every active pass produces arrive.
    EXPECT_EQ(state->received, (std::vector<Received>{{0, 65, 0}, {0, 64, 0}}));
}

TEST_F(GameLoop, a_state_popped_from_its_own_handler_lives_until_the_end_of_the_pass)
{
    bool deleted = false;
    RecordingState* state = pushState(&deleted);
    bool aliveAtIdle = false;
    // The pop happens inside the state's own handler, so deletion must wait until the pass ends;
    // the log write after the pop depends on that.
    state->onEvent = [&](int32_t type, int32_t) {
        if (type == 1) {
            game->popGameState();
            state->log.push_back("after pop");  // the state must still exist here
        }
        if (type == 2)
            aliveAtIdle = !deleted;
    };
    game->postEvent(0, 1, 0x41);
    game->postEvent(0, 2, 0x41);
    game->execute();               // the pass ends with an empty stack and sets the quit flag
    EXPECT_TRUE(deleted);
    EXPECT_EQ(game->getCurrentState(), nullptr);
    EXPECT_TRUE(game->getStateStack().empty());
    EXPECT_FALSE(aliveAtIdle);  // unregistered by the pop, so no further event reached it
}

TEST_F(GameLoop, a_modal_loop_inside_a_handler_does_not_delete_the_state_running_it)
{
    pushState();
    bool topDeleted = false;
    RecordingState* top = pushState(&topDeleted);
    bool aliveAfterModalLoop = false;
    // The nested pass runs while this handler is still executing, so it must not delete the popped
    // state; the outer pass deletes it afterwards.
    top->onEvent = [&](int32_t type, int32_t) {
        if (type != 1)
            return;
        game->popGameState();
        game->processEvents();  // a modal loop's pass, nested in this handler
        aliveAfterModalLoop = !topDeleted;
        top->log.push_back("still usable");
    };
    game->postEvent(0, 1, 0x41);
    game->processEvents();
    EXPECT_TRUE(aliveAfterModalLoop);
    EXPECT_TRUE(topDeleted);  // by the outer pass
    EXPECT_EQ(game->getStateStack().size(), 1u);
}

TEST_F(GameLoop, shifting_two_states_swaps_them_and_deletes_nothing)
{
    bool aDeleted = false, bDeleted = false;
    RecordingState* a = pushState(&aDeleted);
    RecordingState* b = pushState(&bDeleted);
    a->log.clear();
    b->log.clear();
    // The shift deactivates the top state, activates the one below and swaps their places. Neither
    // state is deleted by the shift or by the following pass; only shutdown deletes them.
    game->shiftGameState();
    EXPECT_EQ(b->log, (std::vector<std::string>{"deactivate"}));
    EXPECT_EQ(a->log, (std::vector<std::string>{"activate"}));
    ASSERT_EQ(game->getStateStack().size(), 2u);
    EXPECT_EQ(game->getStateStack()[0], b);
    EXPECT_EQ(game->getStateStack()[1], a);
    EXPECT_EQ(game->getCurrentState(), a);
    game->processEvents();
    EXPECT_FALSE(aDeleted);
    EXPECT_FALSE(bDeleted);
    game->shutdown();
    EXPECT_TRUE(aDeleted);
    EXPECT_TRUE(bDeleted);
}

TEST_F(GameLoop, popping_the_last_state_ends_execute_and_an_empty_pop_only_logs)
{
    bool deleted = false;
    RecordingState* state = pushState(&deleted);
    // The pop deactivates at once but defers deletion; the execute that follows runs a pass that
    // deletes the state and then ends on the empty stack.
    game->popGameState();
    EXPECT_EQ(state->log.back(), "deactivate");
    EXPECT_FALSE(deleted);
    game->execute();
    EXPECT_TRUE(deleted);

    // A pop on the empty stack only writes this message to stderr, matched here word for word.
    testing::internal::CaptureStderr();
    game->popGameState();
    std::string output = testing::internal::GetCapturedStderr();
    EXPECT_NE(output.find("Catastrophic ERROR: tried to delete a Stack with doesn't exist."), std::string::npos);
    game->shiftGameState();  // nothing happens on an empty stack
    EXPECT_TRUE(game->getStateStack().empty());
}

TEST_F(GameLoop, receivers_see_the_event_being_handed_out_even_when_unregistered_meanwhile)
{
    RecordingState* first = pushState();
    auto* second = new RecordingState();
    game->pushGameState(second, false, false);
    // Two registrations with the same arguments put second in the receiver list twice.
    game->registerEventReceiver(0, 1, second);
    game->registerEventReceiver(0, 1, second);  // twice: receives twice
    first->onEvent = [&](int32_t type, int32_t) {
        if (type == 5)
            game->unregisterEventReceiver(0, 1, second);
    };
    game->postEvent(0, 5, 1);
    game->processEvents();
    EXPECT_EQ(second->ofType(5).size(), 2u);
    game->postEvent(0, 5, 1);
    game->processEvents();
    // One unregister call removed both registrations, because the next pass delivers no further
    // copy.
    EXPECT_EQ(second->ofType(5).size(), 2u);
}

TEST_F(GameLoop, failures_in_receivers_leave_the_pass_with_their_trace)
{
    RecordingState* state = pushState();
    state->onEvent = [](int32_t type, int32_t) {
        if (type == 6)
            throw 42;
    };
    game->postEvent(0, 6, 'a');
    unsigned before = traceEntryCount();
    EXPECT_THROW(game->processEvents(), int);
    // Each of the three functions the exception left adds its name while unwinding, innermost
    // first.
    ASSERT_EQ(traceEntryCount(), before + 3);
    EXPECT_STREQ(traceEntryAt(before), "Game::distributeEvent");
    EXPECT_STREQ(traceEntryAt(before + 1), "Game::processEvent");
    EXPECT_STREQ(traceEntryAt(before + 2), "Game::processEvents");
    // The next pass works normally.
    state->onEvent = nullptr;
    game->processEvents();
    // The throwing pass stopped before its idle event, so only the recovered pass adds one.
    EXPECT_EQ(state->ofType(65).size(), 1u);
}

} // namespace
