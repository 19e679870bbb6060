// A screen of the program: kept on the Game's state stack, registered for
// the window's events while active, routing keys, moves and characters to
// its hosted views and drawing one frame per paint event.
#pragma once

#include "functional/framework/Game.h"
#include "functional/framework/TrackedHeap.h"

#include <cstdint>
#include <set>

class FwWindow;

// A view hosted by a game state, in the window's client coordinates.
class GameStateView : public TrackedObject {
public:
    virtual void event(uint32_t source, int32_t type, int32_t value) = 0;
    virtual ~GameStateView() = default;
    virtual void draw(int32_t mode) = 0;

    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool visible = true;
};

class GameState : public TrackedObject {
public:
    explicit GameState(int32_t kind);
    virtual void event(uint32_t source, int32_t type, int32_t value);
    virtual ~GameState();
    virtual void activate(FwWindow* window);
    virtual void deactivate(FwWindow* window);
    virtual void drawBackground(int32_t first, int32_t second);
    virtual void reserved() {}
    virtual void draw(int32_t mode);
    virtual void setHint(GamePoint point, const char* text);
    virtual void drawViewUnderlay() {}
    virtual void drawHint() {}
    virtual bool preProcessEvent(uint32_t source, int32_t type, int32_t value);
    virtual void postProcessEvent(uint32_t source, int32_t type, int32_t value);

    // The state owns a view from addView until removeView hands it back.
    void addView(GameStateView* view);
    void removeView(GameStateView* view);
    void invalidateView(GameStateView* view);
    void invalidateAll();
    GameStateView* getHovered();
    GameStateView* getFocus();
    void setFocus(GameStateView* view);
    GamePoint getMousePosition() const { return mouse_; }
    void handleMoveDrag(uint32_t source, int32_t type, int32_t value);

    FwWindow* getWindow() const { return window_; }
    int32_t getKind() const { return kind_; }

private:
    void paint(int32_t value);

    FwWindow* window_ = nullptr;
    int32_t kind_;
    std::set<GameStateView*> views_;  // ordered by address
    GameStateView* hovered_ = nullptr;
    GameStateView* focus_ = nullptr;
    GamePoint mouse_{0, 0};
};
