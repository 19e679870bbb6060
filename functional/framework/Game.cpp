/*
 * Runs the application loop. Each processEvents pass dispatches window messages, drains the
 * pending list, and adds events of types 65 and 64; processEvent hands each event to the states
 * registered for its source and a receiver class chosen by type. The stack is changed through
 * push, pop, shift and popLeft, which deactivate and activate states in step. Removed states wait
 * in a deletion queue until the outermost pass ends or shutdown runs. keyStates, written by
 * processEvent and read by isKeyDown, is one file-level table cleared on reactivation.
 */
#include "functional/framework/Game.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/gamestate/GameState.h"
#include "functional/window/FwWindow.h"
#include "platform/EventWait.h"
#include "platform/TerminationSignals.h"
#include "platform/Window.h"

#include <cstring>

Game* theGame = nullptr;

namespace {

GameDisplayHooks displayHooks;
// Bit 0 of each entry is the down state of key code 0..511; processEvent touches no other bit.
unsigned char keyStates[512];

namespace keys = platform::keys;

bool down(int32_t code) { return (keyStates[code] & 1) != 0; }

} // namespace

void setGameDisplayHooks(const GameDisplayHooks& hooks) { displayHooks = hooks; }
const GameDisplayHooks& gameDisplayHooks() { return displayHooks; }

Game::Game(void* instance) : instance_(instance)
{
    TraceScope scope("Game::Game");
    init();
}

Game::~Game()
{
    try {
        shutdown();
    } catch (...) {
        addTraceEntry("Game::~Game");
    }
}

void Game::init()
{
    TraceScope scope("Game::init");
    translate_ = true;
    inactive_ = false;
}

void Game::execute()
{
    TraceScope scope("Game::execute");
    quit_ = false;
    do {
        processEvents();
    } while (!quit_);
}

void Game::processEvents()
{
    TraceScope scope("Game::processEvents");
    // The destructor decrements even when a receiver throws, so passDepth_ stays right for the
    // deletion check below.
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth(passDepth_);

    if (window_)
        window_->dispatchMessages();
    // A termination signal ends one state per pass, as the console's quit does.
    if (platform::terminationRequested() && !stack_.empty()) {
        // Static, so the signal is logged once per process while each later pass still shifts one
        // more state.
        static bool logged = false;
        if (!logged)
            logPrintf("Ending on signal %d.\n", platform::terminationSignal());
        logged = true;
        shiftGameState();
    }
    // Events are moved out first: those posted while this pass's receivers run stay in pending_
    // for the next pass instead of lengthening this one.
    std::list<GameEvent> pass;
    pass.splice(pass.end(), pending_);
    for (const GameEvent& event : pass)
        processEvent(event);
    // Type 65 is distributed on every pass, type 64 (the event postPaintEvent posts) only while
    // active; both go to receiver class 6.
    processEvent(GameEvent{0, 65, 0});
    if (!inactive_)
        processEvent(GameEvent{0, 64, 0});
    // Nothing is painted in the background: the pass waits for the system's
    // next event, at most a display refresh, rather than spinning.
    if (inactive_)
        platform::waitForSystemEvent(16);
    // A modal loop runs inside a receiver of the outer pass, whose state
    // may be the one queued: only the outermost pass deletes.
    if (passDepth_ == 1)
        deleteQueuedStates();
    // Once no state is left the loop ends; the signal handling above empties the stack one state
    // per pass.
    if (stack_.empty())
        quit_ = true;
}

void Game::deleteQueuedStates()
{
    while (!deletionQueue_.empty()) {
        GameState* state = deletionQueue_.front();
        deletionQueue_.pop_front();
        delete state;
    }
}

void Game::postEvent(uint32_t source, int32_t type, int32_t value) { pending_.push_back(GameEvent{source, type, value}); }

void Game::postPaintEvent() { postEvent(0, 64, 0); }

void Game::processEvent(const GameEvent& event)
{
    TraceScope scope("Game::processEvent");
    switch (event.type) {
    case 1:
    case 2:
        // Values outside 0..511 still reach receivers but leave the table alone.
        if (event.value >= 0 && event.value < 512) {
            if (event.type == 1)
                keyStates[event.value] |= 1;
            else
                keyStates[event.value] &= ~1;
        }
        distributeEvent(event, 1);
        break;
    case 3:
    case 4: {
        updateMouse();
        // value packs x in its low 16 bits and y in its high 16, each sign-extended: 0xFFFE0005
        // gives x 5 and y -2.
        mouseX_ = int16_t(uint32_t(event.value) & 0xFFFF);
        mouseY_ = int16_t(uint32_t(event.value) >> 16);
        bool buttonDown = down(keys::MouseLeft) || down(keys::MouseRight) || down(keys::MouseMiddle) || down(0x103);
        // A type 3 event arriving while any of the listed buttons is down is handed out as type 4.
        if (event.type == 3 && buttonDown) {
            GameEvent drag = event;
            drag.type = 4;
            updateMouse();
            distributeEvent(drag, 1);
        } else {
            distributeEvent(event, 1);
        }
        break;
    }
    case 5:
        distributeEvent(event, 1);
        break;
    case 6:
        distributeEvent(event, 2);
        break;
    case 16:
    case 17:
        distributeEvent(event, 3);
        break;
    case 32:
        distributeEvent(event, 4);
        break;
    case 33:
        handleActivation(event);
        break;
    case 48:
    case 49:
    case 50:
        distributeEvent(event, 5);
        break;
    case 64:
    case 65:
        distributeEvent(event, 6);
        break;
    default:
        break;
    }
}

void Game::handleActivation(const GameEvent& event)
{
    // Only a real change counts: a repeated activation or deactivation returns without
    // distributing. On reactivation every key is marked up, so none stays down from before the
    // deactivation.
    if (event.value == 1 && inactive_) {
        inactive_ = false;
        std::memset(keyStates, 0, sizeof keyStates);
        if (displayHooks.reactivated)
            displayHooks.reactivated();
    } else if (event.value == 0 && !inactive_) {
        inactive_ = true;
    } else {
        return;
    }
    distributeEvent(event, 4);
}

void Game::distributeEvent(const GameEvent& event, int32_t receiverClass)
{
    TraceScope scope("Game::distributeEvent");
    // A copy: receivers may register or unregister while this event is handed out.
    std::vector<GameState*> targets;
    // Keyed by (source, receiverClass); a state registered twice under one key receives the event
    // twice.
    auto range = receivers_.equal_range({event.source, receiverClass});
    for (auto it = range.first; it != range.second; ++it)
        targets.push_back(it->second);
    for (GameState* state : targets)
        state->event(event.source, event.type, event.value);
}

void Game::registerEventReceiver(uint32_t source, int32_t receiverClass, GameState* state)
{
    receivers_.emplace(std::make_pair(source, receiverClass), state);
}

void Game::unregisterEventReceiver(uint32_t source, int32_t receiverClass, GameState* state)
{
    auto range = receivers_.equal_range({source, receiverClass});
    // Removes every registration of state under this key, duplicates included.
    for (auto it = range.first; it != range.second;) {
        if (it->second == state)
            it = receivers_.erase(it);
        else
            ++it;
    }
}

void Game::pushGameState(GameState* state, bool activateNew, bool deactivateOld)
{
    TraceScope scope("Game::pushGameState");
    // The old top is deactivated before the push, so it is still the top during deactivate().
    if (!stack_.empty() && deactivateOld)
        stack_.back()->deactivate(window_);
    stack_.push_back(state);
    if (activateNew)
        stack_.back()->activate(window_);
}

void Game::popGameState()
{
    TraceScope scope("Game::popGameState");
    if (stack_.empty()) {
        logPrintf("Catastrophic ERROR: tried to delete a Stack with doesn't exist.");
        return;
    }
    // Queued, not deleted: freed at the end of the outermost pass or by shutdown.
    GameState* top = stack_.back();
    top->deactivate(window_);
    deletionQueue_.push_back(top);
    stack_.pop_back();
    if (!stack_.empty())
        stack_.back()->activate(window_);
}

void Game::shiftGameState()
{
    TraceScope scope("Game::shiftGameState");
    if (stack_.empty())
        return;
    GameState* top = stack_.back();
    top->deactivate(window_);
    stack_.pop_back();
    if (stack_.empty()) {
        deletionQueue_.push_back(top);
        return;
    }
    // Swaps the top two: with [A, B] and B on top, B is deactivated, A activated, and the stack
    // becomes [B, A]. A lone state is popped and queued instead.
    GameState* below = stack_.back();
    below->activate(window_);
    stack_.pop_back();
    stack_.push_back(top);
    stack_.push_back(below);
}

void Game::popLeftGameStates()
{
    TraceScope scope("Game::popLeftGameStates");
    while (!stack_.empty()) {
        GameState* top = stack_.back();
        top->deactivate(window_);
        deletionQueue_.push_back(top);
        stack_.pop_back();
    }
}

void Game::shutdown()
{
    TraceScope scope("Game::shutdown");
    std::vector<GameState*> doomed;
    while (!stack_.empty()) {
        doomed.push_back(stack_.back());
        stack_.pop_back();
    }
    doomed.insert(doomed.end(), deletionQueue_.begin(), deletionQueue_.end());
    deletionQueue_.clear();
    // No registration or current-state pointer may outlive its state.
    for (GameState* state : doomed) {
        for (auto it = receivers_.begin(); it != receivers_.end();)
            it = it->second == state ? receivers_.erase(it) : std::next(it);
        if (currentState_ == state)
            currentState_ = nullptr;
    }
    for (GameState* state : doomed)
        delete state;
}

bool Game::isKeyDown(int32_t code) const
{
    // Outside 0..511 only the three either-side codes answer; any other code, negatives included,
    // is false.
    if (code >= 0 && code < 512)
        return down(code);
    switch (code) {
    case keys::EitherShift:
        return down(keys::LeftShift) || down(keys::RightShift);
    case keys::EitherControl:
        return down(keys::LeftControl) || down(keys::RightControl);
    case keys::EitherAlt:
        return down(keys::LeftAlt) || down(keys::RightAlt);
    default:
        return false;
    }
}

void Game::getMousePosition(GamePoint& out) const
{
    out.x = mouseX_;
    out.y = mouseY_;
}

void Game::updateMouse()
{
    TraceScope scope("Game::updateMouse");
    // While inactive the drawn cursor is left where it is.
    if (inactive_)
        return;
    if (displayHooks.updateMouse)
        displayHooks.updateMouse();
}
