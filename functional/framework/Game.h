// The application object: the main loop, the queue of pending events, the
// receivers registered by event source and class, the stack of game states
// and the key-state table. One instance, reached through theGame.
#pragma once

#include "functional/framework/FwHandle.h"
#include "functional/framework/TrackedHeap.h"

#include <cstdint>
#include <list>
#include <map>
#include <utility>
#include <vector>

class FwWindow;
class GameState;

struct GameEvent {
    uint32_t source;  // the window's event source, or 0 for the loop's own events
    int32_t type;
    int32_t value;
};

struct GamePoint {
    int32_t x;
    int32_t y;
};

// The display side that the loop and the game states call but that lives in
// the program above this library (render driver, drawing context, cursor
// animation). The program entry installs them; a missing one is skipped.
struct GameDisplayHooks {
    void (*reactivated)() = nullptr;             // activation regained: full screen re-creates the device
    void (*updateMouse)() = nullptr;             // move the drawn cursor to the system cursor
    void (*centerMouseCursor)() = nullptr;       // the window moved or changed size
    void (*updateMouseAnimation)() = nullptr;    // once per painted frame
    void (*drawBuildLabel)(const char* text) = nullptr;
    void (*presentFrame)() = nullptr;            // drawing-context update, screenshot, cursor, swap
};
void setGameDisplayHooks(const GameDisplayHooks& hooks);
const GameDisplayHooks& gameDisplayHooks();

class Game : public TrackedObject {
public:
    explicit Game(void* instance);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    void init();
    void setWindow(FwWindow* window) { window_ = window; }
    FwWindow* getWindow() const { return window_; }
    GameState* getCurrentState() const { return currentState_; }
    void setCurrentState(GameState* state) { currentState_ = state; }
    bool isInactive() const { return inactive_; }
    void* getInstance() const { return instance_; }

    void execute();
    void quit() { quit_ = true; }
    // One pass; re-entrant for modal loops. States queued for deletion are
    // deleted at the end of the outermost pass only.
    void processEvents();
    void postEvent(uint32_t source, int32_t type, int32_t value);
    void postPaintEvent();
    void processEvent(const GameEvent& event);
    void distributeEvent(const GameEvent& event, int32_t receiverClass);
    void registerEventReceiver(uint32_t source, int32_t receiverClass, GameState* state);
    void unregisterEventReceiver(uint32_t source, int32_t receiverClass, GameState* state);

    void pushGameState(GameState* state, bool activateNew, bool deactivateOld);
    void popGameState();
    void shiftGameState();
    void popLeftGameStates();
    void shutdown();

    // 0..511 a key; 512, 513, 514 either shift, control or alt key.
    bool isKeyDown(int32_t code) const;
    void getMousePosition(GamePoint& out) const;
    void updateMouse();

    const std::vector<GameState*>& getStateStack() const { return stack_; }

private:
    void handleActivation(const GameEvent& event);
    void deleteQueuedStates();

    void* instance_;
    int32_t mouseX_ = 0;
    int32_t mouseY_ = 0;
    bool translate_ = false;
    GameState* currentState_ = nullptr;
    FwWindow* window_ = nullptr;
    std::multimap<std::pair<uint32_t, int32_t>, GameState*> receivers_;
    FwMutex mutex_{false};
    std::list<GameEvent> pending_;
    bool quit_ = false;
    bool inactive_ = false;
    std::vector<GameState*> stack_;
    std::list<GameState*> deletionQueue_;
    int passDepth_ = 0;
};

extern Game* theGame;
