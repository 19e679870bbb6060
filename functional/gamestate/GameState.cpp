/*
 * Implements the base game screen, which routes window events to its hosted views and draws them.
 * activate registers the state with theGame for its window's event source, and deactivate
 * unregisters with the same source, so the two calls must be paired. event records the mouse
 * position and offers each event to preProcessEvent, then dispatches it by type and finally passes
 * it to postProcessEvent. Pointer movement is hit-tested against the views held in an
 * address-ordered set, which tracks the hovered view. Paint events draw every visible view, and
 * the focused view receives the type-6 events.
 */
#include "functional/gamestate/GameState.h"

#include "functional/framework/FwStackFrame.h"
#include "functional/framework/Trace.h"
#include "functional/framework/Version.h"
#include "functional/window/FwWindow.h"

#include <cstring>

namespace {

// The low 16 bits become x and the high 16 bits become y, each read as signed: 0x00050003 gives
// (3, 5), and 0xFFFF0002 gives (2, -1).
GamePoint pointOf(int32_t value)
{
    return GamePoint{int16_t(uint32_t(value) & 0xFFFF), int16_t(uint32_t(value) >> 16)};
}

bool contains(const GameStateView* view, GamePoint p)
{
    // Half-open bounds: a view at x 10 with width 5 contains x 10 to 14 but not x 15.
    return p.x >= view->x && p.y >= view->y && p.x < view->x + view->width && p.y < view->y + view->height;
}

} // namespace

GameState::GameState(int32_t kind) : kind_(kind)
{
    FwStackFrame frame("GameState::GameState");
    TraceScope scope("GameState::GameState");
}

// The state owns its views and deletes each one. An exception is recorded as a trace entry and
// does not stop the clearing of the set and pointers.
GameState::~GameState()
{
    FwStackFrame frame("GameState::~GameState");
    try {
        for (GameStateView* view : views_)
            delete view;
    } catch (...) {
        addTraceEntry("GameState::~GameState");
    }
    views_.clear();
    hovered_ = nullptr;
    focus_ = nullptr;
}

void GameState::event(uint32_t source, int32_t type, int32_t value)
{
    FwStackFrame frame("GameState::event");
    // The position is stored before preProcessEvent, so getMousePosition stays current even when a
    // subclass consumes the move.
    if (type == 3 || type == 4)
        mouse_ = pointOf(value);
    if (preProcessEvent(source, type, value))
        return;
    switch (type) {
    case 64:
        // A paint event with no window attached draws nothing, but it still reaches
        // postProcessEvent.
        if (window_)
            paint(value);
        break;
    case 3:
    case 4:
        handleMoveDrag(source, type, value);
        break;
    case 1:
    case 2:
        if (hovered_)
            hovered_->event(source, type, value);
        break;
    case 6:
        if (focus_)
            focus_->event(source, type, value);
        break;
    case 32:
        invalidateAll();
        break;
    default:
        break;
    }
    postProcessEvent(source, type, value);
}

// Any nonzero value draws only the underlay and the views, and returns before the hint, the build
// label and presentFrame.
void GameState::paint(int32_t value)
{
    const GameDisplayHooks& hooks = gameDisplayHooks();
    invalidateAll();
    if (hooks.updateMouseAnimation)
        hooks.updateMouseAnimation();
    drawViewUnderlay();
    draw(0);
    if (value != 0)
        return;
    drawHint();
    // The build label is drawn only when privateBuild does not begin with "gold" and the hook is
    // set.
    if (std::strncmp(privateBuild, "gold", 4) != 0 && hooks.drawBuildLabel)
        hooks.drawBuildLabel(privateBuild);
    if (hooks.presentFrame)
        hooks.presentFrame();
}

void GameState::activate(FwWindow* window)
{
    FwStackFrame frame("GameState::activate");
    TraceScope scope("GameState::activate");
    window_ = window;
    // Without a window, source 0 is used. Type 6 is always registered on source 0, and types 1, 2
    // and 4 on the window's source; deactivate must undo exactly this set.
    uint32_t source = window ? window->getEventSource() : 0;
    theGame->registerEventReceiver(0, 6, this);
    theGame->registerEventReceiver(source, 1, this);
    theGame->registerEventReceiver(source, 2, this);
    theGame->registerEventReceiver(source, 4, this);
    theGame->setCurrentState(this);
}

void GameState::deactivate(FwWindow*)
{
    FwStackFrame frame("GameState::deactivate");
    TraceScope scope("GameState::deactivate");
    // Uses the window stored by activate, not the argument, so the unregistering matches the
    // registering.
    uint32_t source = window_ ? window_->getEventSource() : 0;
    theGame->unregisterEventReceiver(0, 6, this);
    theGame->unregisterEventReceiver(source, 1, this);
    theGame->unregisterEventReceiver(source, 2, this);
    theGame->unregisterEventReceiver(source, 4, this);
    hovered_ = nullptr;
    focus_ = nullptr;
    theGame->setCurrentState(nullptr);
}

void GameState::drawBackground(int32_t, int32_t) { FwStackFrame frame("GameState::drawBackground"); }

void GameState::draw(int32_t mode)
{
    FwStackFrame frame("GameState::draw");
    TraceScope scope("GameState::draw");
    for (GameStateView* view : views_)
        if (view->visible)
            view->draw(mode);
}

void GameState::setHint(GamePoint, const char*) {}

bool GameState::preProcessEvent(uint32_t, int32_t, int32_t) { return false; }

void GameState::postProcessEvent(uint32_t, int32_t, int32_t) {}

// The set ignores a view that was already added, so adding one twice does not make it draw twice.
void GameState::addView(GameStateView* view)
{
    FwStackFrame frame("GameState::addView");
    views_.insert(view);
    invalidateView(view);
}

// Clears hovered_ and focus_ when they point at the view, so no later event reaches it; the caller
// takes back ownership and must delete it.
void GameState::removeView(GameStateView* view)
{
    FwStackFrame frame("GameState::removeView");
    views_.erase(view);
    if (hovered_ == view)
        hovered_ = nullptr;
    if (focus_ == view)
        focus_ = nullptr;
}

// Every paint event draws every visible view, so there is nothing to record.
void GameState::invalidateView(GameStateView*) { FwStackFrame frame("GameState::invalidateView"); }

void GameState::invalidateAll()
{
    FwStackFrame frame("GameState::invalidateAll");
    for (GameStateView* view : views_)
        invalidateView(view);
}

GameStateView* GameState::getHovered()
{
    FwStackFrame frame("GameState::getHovered");
    return hovered_;
}

GameStateView* GameState::getFocus()
{
    FwStackFrame frame("GameState::getFocus");
    return focus_;
}

void GameState::setFocus(GameStateView* view)
{
    FwStackFrame frame("GameState::setFocus");
    focus_ = view;
}

// When the pointer leaves the hovered view, that view gets type 49, and the first view by address
// that contains the point becomes hovered and gets type 48. Among overlapping views, the lowest
// address wins.
void GameState::handleMoveDrag(uint32_t source, int32_t type, int32_t value)
{
    FwStackFrame frame("GameState::handleMoveDrag");
    GamePoint p = pointOf(value);
    if (!hovered_ || !contains(hovered_, p)) {
        if (hovered_) {
            hovered_->event(source, 49, 0);
            hovered_ = nullptr;
        }
        for (GameStateView* view : views_) {
            if (contains(view, p)) {
                hovered_ = view;
                break;
            }
        }
        if (!hovered_)
            return;
        hovered_->event(source, 48, 0);
    }
    // Converts to view-local coordinates in the same packing as the input: a view at (100, 50)
    // with the pointer at (130, 70) receives 0x0014001E.
    uint32_t local = (uint32_t(p.x - hovered_->x) & 0xFFFF) | (uint32_t(p.y - hovered_->y) << 16);
    hovered_->event(source, type, int32_t(local));
}
