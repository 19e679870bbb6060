/*
 * Serves as the root of a view tree, holding the clock, the mouse position and the capture, hover
 * and focus views, and hands each input event to one view. Moves go to the capture view if there
 * is one, otherwise to the view under the mouse, with leave and hover calls when that view
 * changes. Keys go to focus, and mouse buttons and the wheel to capture and then hover. Each input
 * restarts the hint timer. postRepaint shows the hovered view's hint after idle time, re-runs
 * hover tracking after views were born or died, then paints. Guards protect each step against
 * handlers that delete views.
 */
#include "game/ui/IGViewEnvironment.h"

#include "functional/framework/Game.h"
#include "functional/framework/Trace.h"
#include "functional/gamestate/GameState.h"
#include "functional/paint/InGamePainterEnvironment.h"
#include "game/session/GameSession.h"
#include "game/ui/IGCaptionView.h"
#include "game/ui/InputRecorder.h"
#include "platform/Window.h"

// Set by each new root view and cleared by a root view's destructor.
IGViewEnvironment* currentEnvironment = nullptr;

namespace {

// Seconds without input before the hovered view's hint appears.
constexpr double hintDelay = 0.5;

bool isMouseButton(int32_t code)
{
    // Lets keyTarget send mouse buttons past the focus view.
    return code == platform::keys::MouseLeft || code == platform::keys::MouseRight || code == platform::keys::MouseMiddle;
}

} // namespace

void setCurrentHint(const Point<int>& p, const char* text)
{
    GameState* state = theGame ? theGame->getCurrentState() : nullptr;
    if (state)
        state->setHint(GamePoint{p.x, p.y}, text);
}

void broadcastScreenChanged()
{
    if (currentEnvironment)
        currentEnvironment->postBroadcast(1, 0);
}

IGViewEnvironment::IGViewEnvironment(const Rect& rect) : IGViewBase(-1, nullptr, rect)
{
    currentEnvironment = this;
    // The session's events reach the listeners of whichever root view is current.
    GameSessionHooks hooks = gameSessionHooks();
    // The lambda captures nothing and reads currentEnvironment at call time, so events follow
    // whichever root is current.
    hooks.notifyListeners = [](uint32_t mask, int32_t data) {
        if (currentEnvironment)
            currentEnvironment->dispatchToListeners(mask, data);
    };
    setGameSessionHooks(hooks);
}

IGViewEnvironment::~IGViewEnvironment()
{
    currentEnvironment = nullptr;
    // The map holds raw pointers; clearing it does not delete the listeners.
    listeners.clear();
}

bool IGViewEnvironment::getPaint(IGViewBase* view, PaintContext& out, bool viewportClip)
{
    TraceScope scope("IGView\xC9nvironment::getPaint");
    Point<int> origin;
    Rect clipped;
    // origin is the view's absolute top-left; clipped is its absolute area trimmed by every
    // ancestor.
    view->getAbsolutePosition(origin, clipped);
    // A view whose area lies wholly outside an ancestor (below a rolled-up
    // dialog's title bar) draws nothing: fills are clipped only by the
    // viewport, which an empty rectangle cannot set.
    const bool hidden = view->rect.width > 0 && view->rect.height > 0 && (clipped.width <= 0 || clipped.height <= 0);
    if (hidden) {
        out = PaintContext{};
        return false;
    }
    // The clip is set at the absolute origin, which lets the view draw in local coordinates from
    // (0, 0).
    if (paintDevice)
        paintDevice->setClipAt(origin, clipped, viewportClip ? CLIP_VIEWPORT : 0);
    out.rect = Rect{0, 0, clipped.width, clipped.height};
    out.offsetX = 0;
    out.offsetY = 0;
    out.device = paintDevice;
    // Without a device the context is still filled, but with a null device, and the answer is
    // false.
    return paintDevice != nullptr;
}

void IGViewEnvironment::notifyDie(IGViewBase* view)
{
    TraceScope scope("IGView\xC9nvironment::notifyDie");
    // Dropping references keeps the root from calling a dying view. The view is already unlinked,
    // so the hover search in setCapture cannot pick it again.
    if (view == capture)
        setCapture(nullptr);
    if (view == focus)
        setFocus(nullptr);
    if (view == hover) {
        // Reached from the base destructor: the dying view's own leave is the inert base one.
        view->onLeave();
        hover = nullptr;
        // Marks hover for re-evaluation, since the view under the mouse may have changed.
        hoverDirty = true;
    }
}

void IGViewEnvironment::notifyBorn(IGViewBase*)
{
    TraceScope scope("IGView\xC9nvironment::notifyBorn");
    // A new view may now lie under the mouse; while a view holds the capture, hover stays with it.
    if (!capture)
        hoverDirty = true;
}

Point<int> IGViewEnvironment::localMouse(IGViewBase* view) const
{
    Point<int> origin;
    Rect clipped;
    view->getAbsolutePosition(origin, clipped);
    // Subtracts the view's absolute origin: the mouse at (120, 40) over a view at (100, 30) gives
    // (20, 10).
    return {mousePos.x - origin.x, mousePos.y - origin.y};
}

void IGViewEnvironment::setCapture(IGViewBase* view)
{
    TraceScope scope("IGViewEnvironment::setCapture");
    // Leaving the old hover view may delete the wanted view, so the guard is taken first.
    ViewLifeGuard wanted(view);
    if (hover && hover != view) {
        hover->onLeave();
        hover = nullptr;
    }
    if (view && !wanted.alive())
        view = nullptr;
    capture = view;
    if (!view) {
        // Releasing the capture hands hover back to the view under the mouse, never null, and
        // sends it a move at once.
        hover = childFromPoint(mousePos);
        ViewLifeGuard entered(hover);
        hover->onHover();
        if (entered.alive())
            entered.get()->onMove(localMouse(entered.get()));
    } else if (view != hover) {
        hover = view;
        view->onHover();
    }
}

void IGViewEnvironment::postRepaint()
{
    TraceScope scope("IGViewEnvironment::postRepaint");
    // The hint shows only after half a second without input, and never while recording.
    if (time - lastInputTime > hintDelay && hover && !inputRecording) {
        GameState* state = theGame ? theGame->getCurrentState() : nullptr;
        if (state)
            hover->showHint(state, mousePos);
    }
    if (hoverDirty) {
        // The synthetic move runs beginInput, and restoring lastInputTime stops it from restarting
        // the hint delay.
        double kept = lastInputTime;
        postMove(mousePos);
        hoverDirty = false;
        lastInputTime = kept;
    }
    repaint();
}

void IGViewEnvironment::beginInput()
{
    lastInputTime = time;
    // Any input clears the current hint.
    setCurrentHint({0, 0}, "");
}

void IGViewEnvironment::endInput()
{
    // While recording, the hint area shows the fixed recording text after each event.
    if (inputRecording)
        setCurrentHint({0, 0}, "CBT RECORD");
}

void IGViewEnvironment::postCooked(int32_t ch)
{
    TraceScope scope("IGView\xC9nvironment::postCooked");
    beginInput();
    // Characters go only to the focus view and are dropped when there is none.
    if (focus)
        focus->onCooked(ch);
}

void IGViewEnvironment::postBroadcast(int32_t a, int32_t b)
{
    TraceScope scope("IGView\xC9nvironment::postBroadcast");
    broadcast(a, b);
}

void IGViewEnvironment::dispatchToListeners(uint32_t mask, int32_t data)
{
    // Each listener whose event bits overlap the mask gets the full mask. Listeners are visited in
    // map order.
    for (auto& [listener, events] : listeners)
        if (events & mask)
            listener->onListenerEvent(mask, data);
}

void IGViewEnvironment::moveOrDrag(const Point<int>& p, bool drag)
{
    beginInput();
    mousePos = p;
    auto deliver = [&](IGViewBase* view) {
        Point<int> local = localMouse(view);
        if (drag)
            view->onDrag(local);
        else
            view->onMove(local);
    };
    // A capturing view gets every move, even outside its rectangle.
    if (capture) {
        deliver(capture);
    } else if (hover) {
        IGViewBase* hit = childFromPoint(p);
        if (hit != hover) {
            ViewLifeGuard found(hit);
            IGViewBase* old = hover;
            old->onLeave();
            // The leave handler may have destroyed views, the hit one included.
            hit = found.alive() ? hit : childFromPoint(p);
            hover = hit;
            ViewLifeGuard entered(hit);
            hit->onHover();
            // hover is cleared if onHover deleted the view, so no event is delivered to it.
            if (!entered.alive())
                hover = nullptr;
        }
        if (hover)
            deliver(hover);
    } else {
        // With no hover yet, the view under the mouse becomes hover; childFromPoint never returns
        // null.
        hover = childFromPoint(p);
        ViewLifeGuard entered(hover);
        hover->onHover();
        if (entered.alive())
            deliver(entered.get());
    }
    endInput();
}

void IGViewEnvironment::postMove(const Point<int>& p)
{
    TraceScope scope("IGView\xC9nvironment::postMove");
    moveOrDrag(p, false);
}

void IGViewEnvironment::postDrag(const Point<int>& p)
{
    TraceScope scope("IGView\xC9nvironment::postDrag");
    moveOrDrag(p, true);
}

IGViewBase* IGViewEnvironment::keyTarget(int32_t code) const
{
    // Keyboard codes go to focus; mouse buttons, or any code when nothing has focus, go to
    // capture, then hover.
    if (focus && !isMouseButton(code))
        return focus;
    if (capture)
        return capture;
    return hover;
}

void IGViewEnvironment::postPress(int32_t code)
{
    TraceScope scope("IGView\xC9nvironment::postPress");
    beginInput();
    if (IGViewBase* target = keyTarget(code)) {
        Point<int> local = localMouse(target);
        if (code == platform::keys::MouseLeft)
            target->environment->setFocus(target);
        // The event is recorded before the handler, while the target is still certain to exist.
        recordInputEvent(target, 1, code);
        target->onPress(local, code);
    }
    endInput();
}

void IGViewEnvironment::postRelease(int32_t code)
{
    TraceScope scope("IGViewEnvironment::postRelease");
    beginInput();
    if (IGViewBase* target = keyTarget(code)) {
        Point<int> local = localMouse(target);
        recordInputEvent(target, 2, code);
        target->onRelease(local, code);
    }
    endInput();
}

void IGViewEnvironment::postWheel(int32_t delta)
{
    TraceScope scope("IGView\xC9nvironment::postWheel");
    beginInput();
    // The wheel never goes to focus: only capture, then hover.
    IGViewBase* target = capture ? capture : hover;
    if (target) {
        Point<int> local = localMouse(target);
        recordInputEvent(target, 3, delta);
        target->onWheel(local, delta);
    }
    endInput();
}
