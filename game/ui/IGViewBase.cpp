/*
 * Implements the view tree. Each view links itself in at the front of its parent's child list,
 * walks up to the top view at construction to find its root, and reports its birth and death to
 * that root. Time, capture and paint services are taken from the root. Painting walks children
 * from back to front so the first child lands on top, while hit-testing walks them front to back.
 * Notifications climb to the parent with the original sender, broadcasts reach every descendant
 * before the view itself, and unhandled input climbs with the point moved into the parent's
 * coordinates. ViewLifeGuards chained on a view let a caller learn that a callback deleted it.
 */
#include "game/ui/IGViewBase.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/gamestate/GameState.h"
#include "game/ui/FontCache.h"

#include <algorithm>

bool rectContains(const Rect& r, const Point<int>& p)
{
    // 64-bit sums: a rectangle near the edge of the 32-bit range must not wrap.
    return p.x >= r.x && p.y >= r.y && int64_t(p.x) < int64_t(r.x) + r.width &&
           int64_t(p.y) < int64_t(r.y) + r.height;
}

// Pushes this guard onto the head of the view's chain and remembers the old head in outer_. Guards
// are expected to end in reverse order of creation, as stack objects do, because each destructor
// puts back the head it found.
ViewLifeGuard::ViewLifeGuard(IGViewBase* view) : view_(view), outer_(view ? view->lifeGuards_ : nullptr)
{
    if (view)
        view->lifeGuards_ = this;
}

ViewLifeGuard::~ViewLifeGuard()
{
    // A null view_ means the view died first and its destructor already dropped the chain, so
    // there is nothing to restore.
    if (view_)
        view_->lifeGuards_ = outer_;
}

IGViewBase::IGViewBase(int32_t id, IGViewBase* parent, const Rect& rect) : rect(rect), id(id), font(defaultFont)
{
    TraceScope scope("IGViewBase::IGViewBase");
    setParent(parent);
    IGViewBase* top = this;
    // The walk runs after linking, so a view created with a parent finds the top view, and a view
    // without one becomes its own environment.
    while (top->parent)
        top = top->parent;
    environment = top;
    top->notifyBorn(this);
    animStep = 0;
}

IGViewBase::~IGViewBase()
{
    try {
        // Unlinking first takes this view out of its parent's list. Each child's destructor then
        // unlinks itself from firstChild, which is what moves this loop forward.
        setParent(nullptr);
        while (firstChild)
            delete firstChild;
        // Lets the root drop capture, focus and hover references to this view. The root itself is
        // skipped.
        if (environment && environment != this)
            environment->notifyDie(this);
        // Nulls every guard still on the stack, so callers holding one see alive() turn false
        // after a handler deleted this view.
        for (ViewLifeGuard* g = lifeGuards_; g; g = g->outer_)
            g->view_ = nullptr;
        lifeGuards_ = nullptr;
    } catch (...) {
        addTraceEntry("IGViewBase::~IGViewBase");
    }
}

void IGViewBase::onNotify(IGViewBase* sender, int32_t code)
{
    TraceScope scope("IGViewBase::onNotify");
    // Passes the sender and code up unchanged, so an ancestor sees which view started the
    // notification.
    if (parent)
        parent->onNotify(sender, code);
    else
        debugOutput("Notify reached dead end.\n");
}

void IGViewBase::onAnimate(int32_t, int32_t) {}
void IGViewBase::onPaint() {}
void IGViewBase::onHover() {}
void IGViewBase::onLeave() {}

bool IGViewBase::onMove(const Point<int>& p)
{
    TraceScope scope("IGViewBase::onMove");
    // The default handlers decline when forwardInput is off. Otherwise they add this view's offset
    // to hand the parent its own coordinates: a child at rect.x 20 turns (5, 3) into (25, 3 +
    // rect.y).
    return forwardInput && parent && parent->onMove({p.x + rect.x, p.y + rect.y});
}

bool IGViewBase::onDrag(const Point<int>& p)
{
    TraceScope scope("IGViewBase::onDrag");
    return forwardInput && parent && parent->onDrag({p.x + rect.x, p.y + rect.y});
}

bool IGViewBase::onPress(const Point<int>& p, int32_t key)
{
    TraceScope scope("IGViewBase::onPress");
    return forwardInput && parent && parent->onPress({p.x + rect.x, p.y + rect.y}, key);
}

bool IGViewBase::onRelease(const Point<int>& p, int32_t key)
{
    TraceScope scope("IGViewBase::onRelease");
    return forwardInput && parent && parent->onRelease({p.x + rect.x, p.y + rect.y}, key);
}

bool IGViewBase::onWheel(const Point<int>& p, int32_t delta)
{
    TraceScope scope("IGViewBase::onWheel");
    return forwardInput && parent && parent->onWheel({p.x + rect.x, p.y + rect.y}, delta);
}

void IGViewBase::onPosition() {}
void IGViewBase::onBroadcast(int32_t, int32_t) {}
void IGViewBase::onCooked(int32_t) {}

void IGViewBase::showHint(GameState* state, const Point<int>& p)
{
    TraceScope scope("IGViewBase::showHint");
    if (state)
        state->setHint(GamePoint{p.x, p.y}, hint.c_str());
}

bool IGViewBase::hitTest(const Point<int>&)
{
    // The whole rectangle counts as a hit; overrides can refuse points, letting childFromPoint try
    // the sibling behind.
    return true;
}

bool IGViewBase::getPaint(IGViewBase*, PaintContext& out, bool)
{
    // The base returns an empty context and false; only the root's override supplies a paint
    // device.
    out.rect = Rect{};
    out.offsetX = 0;
    out.offsetY = 0;
    out.device = nullptr;
    return false;
}

void IGViewBase::setPaintDevice(InGamePainterEnvironment*) {}
InGamePainterEnvironment* IGViewBase::getPaintDevice() { return nullptr; }
double IGViewBase::getTime() { return 0.0; }
void IGViewBase::setFocus(IGViewBase*) {}
void IGViewBase::notifyDie(IGViewBase*) {}
void IGViewBase::notifyBorn(IGViewBase*) {}
IGViewBase* IGViewBase::getFocus() { return nullptr; }
void IGViewBase::setCapture(IGViewBase*) {}
IGViewBase* IGViewBase::getCapture() { return nullptr; }
IGViewBase* IGViewBase::getHover() { return nullptr; }

void IGViewBase::repaint()
{
    TraceScope scope("IGViewBase::repaint");
    // An invisible view skips its own animation and paint and its whole subtree.
    if (!visible)
        return;
    if (animRate != 0) {
        double t = environment->getTime();
        // The step is the rate times the elapsed time, truncated: a rate of 10 after 0.35 s gives
        // step 3, and with animStep 1 onAnimate gets a delta of 2.
        int32_t step = int32_t(double(animRate) * (t - animStart));
        if (step != animStep) {
            int32_t delta = step - animStep;
            animStep = step;
            // onAnimate may delete this view, and touching it afterwards would be invalid, so the
            // guard decides whether painting goes on.
            ViewLifeGuard self(this);
            onAnimate(delta, animValue);
            if (!self.alive())
                return;
        }
    }
    onPaint();
    IGViewBase* last = firstChild;
    while (last && last->next)
        last = last->next;
    // Children are painted from the last to the first, so the first child, the front one, is drawn
    // last and ends up on top.
    for (IGViewBase* child = last; child; child = child->prev)
        child->repaint();
}

void IGViewBase::broadcast(int32_t a, int32_t b)
{
    TraceScope scope("IGViewBase::broadcast");
    for (IGViewBase* child = firstChild; child;) {
        // The next sibling is saved first, so a child that unlinks or deletes itself during its
        // broadcast does not break the walk.
        IGViewBase* following = child->next;
        child->broadcast(a, b);
        child = following;
    }
    onBroadcast(a, b);
}

void IGViewBase::setParent(IGViewBase* newParent)
{
    TraceScope scope("IGViewBase::setParent");
    // Unlinking mends both neighbours and the parent's firstChild, then clears all three links.
    if (parent) {
        if (next)
            next->prev = prev;
        if (prev)
            prev->next = next;
        if (parent->firstChild == this)
            parent->firstChild = next;
        next = prev = parent = nullptr;
    }
    if (newParent) {
        // Linking at the head puts the view in front of its new siblings; a null newParent only
        // detaches it.
        next = newParent->firstChild;
        prev = nullptr;
        if (next)
            next->prev = this;
        parent = newParent;
        newParent->firstChild = this;
    }
}

void IGViewBase::moveTop()
{
    TraceScope scope("IGViewBase::moveTop");
    IGViewBase* p = parent;
    if (!p)
        return;
    // Relinking to the same parent places the view at the head of the list, in front of all
    // siblings.
    setParent(nullptr);
    setParent(p);
}

int32_t IGViewBase::depth() const
{
    int32_t count = 0;
    // Counts the siblings before this one in the list, so the front view has depth 0.
    for (const IGViewBase* v = prev; v; v = v->prev)
        ++count;
    return count;
}

void IGViewBase::moveToDepth(int32_t count)
{
    TraceScope scope("IGViewBase::moveToDepth");
    IGViewBase* p = parent;
    if (!p)
        return;
    setParent(nullptr);
    IGViewBase* before = nullptr;
    // With siblings A, B and C left after unlinking, a count of 2 stops on B and inserts this view
    // after it. A count larger than the sibling count stops on the last sibling.
    for (IGViewBase* v = p->firstChild; v && count > 0; v = v->next, --count)
        before = v;
    // A count of 0, or no siblings at all, leaves nothing to insert behind, so the view goes to
    // the front.
    if (!before) {
        setParent(p);
        return;
    }
    parent = p;
    prev = before;
    next = before->next;
    if (next)
        next->prev = this;
    before->next = this;
}

IGViewBase* IGViewBase::childFromID(int32_t wanted) const
{
    // Only direct children are searched, front to back; the first one with the id wins.
    for (IGViewBase* child = firstChild; child; child = child->next)
        if (child->id == wanted)
            return child;
    return nullptr;
}

IGViewBase* IGViewBase::childFromPoint(const Point<int>& p)
{
    TraceScope scope("IGViewBase::childFromPoint");
    for (IGViewBase* child = firstChild; child; child = child->next) {
        // The point is in this view's coordinates; inactive, hidden and missed children are passed
        // over.
        if (!child->active || !child->visible || !rectContains(child->rect, p))
            continue;
        Point<int> local{p.x - child->rect.x, p.y - child->rect.y};
        if (child->hitTest(local))
            return child->childFromPoint(local);
    }
    return this;
}

void IGViewBase::getAbsolutePosition(Rect& out) const
{
    out = rect;
    // Adds the offset of every ancestor, the root's included, to this view's rectangle.
    for (const IGViewBase* a = parent; a; a = a->parent) {
        out.x += a->rect.x;
        out.y += a->rect.y;
    }
}

void IGViewBase::getAbsolutePosition(Point<int>& origin, Rect& clipped) const
{
    clipped = rect;
    origin = {rect.x, rect.y};
    for (const IGViewBase* a = parent; a; a = a->parent) {
        // Moving clipped by an ancestor's offset first puts it in the same coordinates as that
        // ancestor's rect, so each intersection trims it to the ancestor's visible area.
        clipped.x += a->rect.x;
        clipped.y += a->rect.y;
        clipped = intersectRects(clipped, a->rect);
        origin.x += a->rect.x;
        origin.y += a->rect.y;
    }
}

void IGViewBase::notify(int32_t code)
{
    TraceScope scope("IGViewBase::notify");
    // Views with id -1, the root among them, never notify.
    if (parent && id != -1)
        parent->onNotify(this, code);
}

bool IGViewBase::notifyAlive(int32_t code)
{
    // The guard is created before notify, so a parent that deletes this view during onNotify is
    // detected.
    ViewLifeGuard self(this);
    notify(code);
    return self.alive();
}

void IGViewBase::beginMouse()
{
    // Mouse capture is held by the root; while it is set, moves and mouse buttons go to this view
    // until endMouse.
    environment->setCapture(this);
}

void IGViewBase::endMouse()
{
    environment->setCapture(nullptr);
}

IGViewBase* IGViewBase::getMouseOwner()
{
    return environment->getCapture();
}

void IGViewBase::beginAnimate(int32_t rate, int32_t value)
{
    TraceScope scope("IGViewBase::beginAnimate");
    animRate = rate;
    animValue = value;
    // Restarts the step count at zero from the root's current time; repaint then feeds steps to
    // onAnimate.
    animStart = environment->getTime();
    animStep = 0;
}

void IGViewBase::endAnimate()
{
    TraceScope scope("IGViewBase::endAnimate");
    animRate = 0;
}

void IGViewBase::restartAnimate(int32_t rate)
{
    TraceScope scope("IGViewBase::restartAnimate");
    endAnimate();
    // Unlike beginAnimate with an explicit value, the animation value restarts at 0.
    beginAnimate(rate, 0);
}

void IGViewBase::setVisible(bool on)
{
    TraceScope scope("IGViewBase::setVisible");
    visible = on;
}

void IGViewBase::setActive(bool on)
{
    TraceScope scope("IGViewBase::setActive");
    active = on;
}
