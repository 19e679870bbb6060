// The root class of every view: a node of a view tree with a rectangle in its
// parent's coordinates, front-to-back children, the per-frame paint walk with
// its animation clock, notifications up and broadcasts down the tree, and
// default input handlers that pass input on to the parent.
#pragma once

#include "functional/framework/TrackedHeap.h"
#include "functional/render/Rect.h"
#include "game/core/Point.h"
#include "game/ui/PaintContext.h"

#include <cstdint>
#include <string>

class BitMapFont;
class GameState;
class InGamePainterEnvironment;
class IGViewBase;

// True while a point lies in the rectangle: left and top edges inside, right
// and bottom edges outside.
bool rectContains(const Rect& rect, const Point<int>& p);


// Tells whether a view survived a call that may delete it (a parent closing a
// dialog inside a notification). Guards nest; the view's destructor clears them.
class ViewLifeGuard {
public:
    explicit ViewLifeGuard(IGViewBase* view);
    ~ViewLifeGuard();
    ViewLifeGuard(const ViewLifeGuard&) = delete;
    ViewLifeGuard& operator=(const ViewLifeGuard&) = delete;
    bool alive() const { return view_ != nullptr; }
    IGViewBase* get() const { return view_; }

private:
    friend class IGViewBase;
    IGViewBase* view_;
    ViewLifeGuard* outer_;
};

class IGViewBase : public TrackedObject {
public:
    IGViewBase(int32_t id, IGViewBase* parent, const Rect& rect);
    virtual ~IGViewBase();
    IGViewBase(const IGViewBase&) = delete;
    IGViewBase& operator=(const IGViewBase&) = delete;

    virtual void onNotify(IGViewBase* sender, int32_t code);
    virtual void onAnimate(int32_t steps, int32_t value);
    virtual void onPaint();
    virtual void onHover();
    virtual void onLeave();
    virtual bool onMove(const Point<int>& p);
    virtual bool onDrag(const Point<int>& p);
    virtual bool onPress(const Point<int>& p, int32_t key);
    virtual bool onRelease(const Point<int>& p, int32_t key);
    virtual bool onWheel(const Point<int>& p, int32_t delta);
    virtual void onPosition();
    virtual void onBroadcast(int32_t a, int32_t b);
    virtual void onCooked(int32_t ch);
    virtual void showHint(GameState* state, const Point<int>& p);
    virtual bool hitTest(const Point<int>& p);
    // Root services; the base answers inertly, the root view implements them.
    virtual bool getPaint(IGViewBase* view, PaintContext& out, bool viewportClip);
    virtual void setPaintDevice(InGamePainterEnvironment* device);
    virtual InGamePainterEnvironment* getPaintDevice();
    virtual double getTime();
    virtual void setFocus(IGViewBase* view);
    virtual void notifyDie(IGViewBase* view);
    virtual void notifyBorn(IGViewBase* view);
    virtual IGViewBase* getFocus();
    virtual void setCapture(IGViewBase* view);
    virtual IGViewBase* getCapture();
    virtual IGViewBase* getHover();
    virtual void repaint();
    virtual void broadcast(int32_t a, int32_t b);

    void setParent(IGViewBase* newParent);
    void moveTop();
    // How many siblings lie in front of this view.
    int32_t depth() const;
    // Puts this view behind `count` of its siblings, behind all when fewer.
    void moveToDepth(int32_t count);
    IGViewBase* childFromID(int32_t id) const;
    IGViewBase* childFromPoint(const Point<int>& p);
    void getAbsolutePosition(Rect& out) const;
    void getAbsolutePosition(Point<int>& origin, Rect& clipped) const;
    Rect getLocalRect() const { return Rect{0, 0, rect.width, rect.height}; }
    void notify(int32_t code);
    // notify, answering whether this view still exists afterwards.
    bool notifyAlive(int32_t code);
    void beginMouse();
    void endMouse();
    IGViewBase* getMouseOwner();
    void beginAnimate(int32_t rate, int32_t value);
    void endAnimate();
    void restartAnimate(int32_t rate);
    void setVisible(bool on);
    void setActive(bool on);
    void setHint(const std::string& text) { hint = text; }

    std::string hint;
    Rect rect;
    IGViewBase* next = nullptr;
    IGViewBase* prev = nullptr;
    IGViewBase* parent = nullptr;
    IGViewBase* firstChild = nullptr;
    bool visible = true;
    bool active = true;
    int32_t id;
    bool forwardInput = true;
    int32_t animRate = 0;
    int32_t animStep = 0;
    double animStart = 0.0;
    int32_t animValue = 0;
    IGViewBase* environment = nullptr;
    BitMapFont* font;
    bool viewportClip = false;

private:
    friend class ViewLifeGuard;
    ViewLifeGuard* lifeGuards_ = nullptr;
};
