// The root view of a view tree: the clock, the paint context, the capture,
// hover and focus views, and the entry of all input, which it hands to
// exactly one view per event.
#pragma once

#include "game/ui/IGViewBase.h"

#include <map>

class IGCaptionView;

class IGViewEnvironment : public IGViewBase {
public:
    explicit IGViewEnvironment(const Rect& rect);
    ~IGViewEnvironment() override;

    bool getPaint(IGViewBase* view, PaintContext& out, bool viewportClip) override;
    void setPaintDevice(InGamePainterEnvironment* device) override { paintDevice = device; }
    InGamePainterEnvironment* getPaintDevice() override { return paintDevice; }
    double getTime() override { return time; }
    void setFocus(IGViewBase* view) override { focus = view; }
    void notifyDie(IGViewBase* view) override;
    void notifyBorn(IGViewBase* view) override;
    IGViewBase* getFocus() override { return focus; }
    void setCapture(IGViewBase* view) override;
    IGViewBase* getCapture() override { return capture; }
    IGViewBase* getHover() override { return hover; }

    void postRepaint();
    void postCooked(int32_t ch);
    void postBroadcast(int32_t a, int32_t b);
    void dispatchToListeners(uint32_t mask, int32_t data);
    void postMove(const Point<int>& p);
    void postDrag(const Point<int>& p);
    void postPress(int32_t code);
    void postRelease(int32_t code);
    void postWheel(int32_t delta);

    double lastInputTime = 0.0;
    double time = 0.0;
    IGViewBase* capture = nullptr;
    IGViewBase* hover = nullptr;
    IGViewBase* focus = nullptr;
    InGamePainterEnvironment* paintDevice = nullptr;
    Point<int> mousePos{0, 0};
    bool hoverDirty = false;
    std::map<IGCaptionView*, uint32_t> listeners;

private:
    void beginInput();
    void endInput();
    void moveOrDrag(const Point<int>& p, bool drag);
    IGViewBase* keyTarget(int32_t code) const;
    Point<int> localMouse(IGViewBase* view) const;
};

// The newest root view; dialogs and message boxes take it as their parent.
extern IGViewEnvironment* currentEnvironment;

// Tells every view of the current tree that the screen changed: the pair (1, 0).
void broadcastScreenChanged();

// The hint of the current game state; skipped while there is none.
void setCurrentHint(const Point<int>& p, const char* text);
