// Views and a game state that write down what reaches them, for the view
// tree and dispatch tests.
#pragma once

#include "functional/framework/Game.h"
#include "functional/gamestate/GameState.h"
#include "game/ui/IGCaptionView.h"
#include "game/ui/IGViewEnvironment.h"

#include <functional>
#include <string>
#include <vector>

struct CallLog {
    std::vector<std::string> calls;
    void add(const std::string& s) { calls.push_back(s); }
    void clear() { calls.clear(); }
};

inline std::string pointText(const Point<int>& p)
{
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

class ProbeView : public IGCaptionView {
public:
    ProbeView(CallLog& log, const std::string& name, int32_t id, IGViewBase* parent, const Rect& rect)
        : IGCaptionView(id, parent, rect, name), log(log), name(name)
    {
    }
    void onHover() override { log.add(name + ":hover"); if (afterHover) afterHover(); }
    void onLeave() override { log.add(name + ":leave"); if (afterLeave) afterLeave(); }
    bool onMove(const Point<int>& p) override { log.add(name + ":move " + pointText(p)); return true; }
    bool onDrag(const Point<int>& p) override { log.add(name + ":drag " + pointText(p)); return true; }
    bool onPress(const Point<int>& p, int32_t key) override
    {
        log.add(name + ":press " + pointText(p) + " " + std::to_string(key));
        if (afterPress)
            afterPress();
        return true;
    }
    bool onRelease(const Point<int>& p, int32_t key) override
    {
        log.add(name + ":release " + pointText(p) + " " + std::to_string(key));
        return true;
    }
    bool onWheel(const Point<int>& p, int32_t delta) override
    {
        log.add(name + ":wheel " + pointText(p) + " " + std::to_string(delta));
        return true;
    }
    void onCooked(int32_t ch) override { log.add(name + ":char " + std::to_string(ch)); }
    void onAnimate(int32_t steps, int32_t value) override
    {
        log.add(name + ":animate " + std::to_string(steps) + " " + std::to_string(value));
    }
    void onPaint() override { log.add(name + ":paint"); }
    void onBroadcast(int32_t a, int32_t b) override
    {
        log.add(name + ":broadcast " + std::to_string(a) + " " + std::to_string(b));
        if (afterBroadcast)
            afterBroadcast();
    }
    void onNotify(IGViewBase* sender, int32_t code) override
    {
        log.add(name + ":notify " + std::to_string(sender->id) + " " + std::to_string(code));
        if (afterNotify)
            afterNotify(sender, code);
    }
    bool hitTest(const Point<int>& p) override { return refuseHits ? false : IGCaptionView::hitTest(p); }

    CallLog& log;
    std::string name;
    bool refuseHits = false;
    std::function<void()> afterHover, afterLeave, afterPress, afterBroadcast;
    std::function<void(IGViewBase*, int32_t)> afterNotify;
};

// A parent that notes the codes its children notify, and may delete the
// sender on one of them, as a dialog closes on a click.
class NotingParent : public IGCaptionView {
public:
    explicit NotingParent(IGViewBase* root) : IGCaptionView(1, root, {0, 0, 400, 400}, "") {}
    void onNotify(IGViewBase* sender, int32_t code) override
    {
        codes.push_back(code);
        if (code == deleteOn)
            delete sender;
    }
    std::vector<int32_t> codes;
    int32_t deleteOn = -1;
};

// A root view that logs its own input too (it is the hover view where no child takes the point).
class ProbeRoot : public IGViewEnvironment {
public:
    ProbeRoot(CallLog& log, const Rect& rect) : IGViewEnvironment(rect), log(log) {}
    void onHover() override { log.add("root:hover"); }
    void onLeave() override { log.add("root:leave"); }
    bool onMove(const Point<int>& p) override { log.add("root:move " + pointText(p)); return true; }
    bool onPress(const Point<int>& p, int32_t key) override
    {
        log.add("root:press " + pointText(p) + " " + std::to_string(key));
        return true;
    }
    CallLog& log;
};

// The game state whose hint the root view shows and hides, and which posts
// the window's input to a root view the way the editor state does.
class HintState : public GameState {
public:
    HintState() : GameState(4) {}
    void setHint(GamePoint p, const char* text) override { hints.push_back({p, text}); }
    void postProcessEvent(uint32_t, int32_t type, int32_t value) override
    {
        if (!root)
            return;
        GamePoint m = getMousePosition();
        switch (type) {
        case 1: root->postPress(value); break;
        case 2: root->postRelease(value); break;
        case 3: root->postMove({m.x, m.y}); break;
        case 4: root->postDrag({m.x, m.y}); break;
        case 5: root->postWheel(value); break;
        case 6: root->postCooked(value); break;
        default: break;
        }
    }
    struct Hint {
        GamePoint at;
        std::string text;
    };
    std::vector<Hint> hints;
    IGViewEnvironment* root = nullptr;
};

// A Game whose current state is a HintState, for the duration of a test.
class WithGameState {
public:
    WithGameState() : game(nullptr)
    {
        theGame = &game;
        game.setCurrentState(&state);
    }
    ~WithGameState()
    {
        game.setCurrentState(nullptr);
        theGame = nullptr;
    }
    Game game;
    HintState state;
};
