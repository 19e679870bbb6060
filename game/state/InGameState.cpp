/*
 * Runs the in-game state. The constructor takes or builds the painter environment, creates the
 * root view, resets the water effect and day light, and builds the map and graphics managers,
 * which it hands to the session. The destructor first unhooks the global draw-order and road
 * contexts from this session and then deletes the root view, the session and the managers in that
 * order. Each frame, drawViewUnderlay advances the root view's time, picks the map's scroll
 * velocity and asks for a repaint. drawHint paints the text that setHint placed.
 */
#include "game/state/InGameState.h"

#include "functional/framework/Game.h"
#include "functional/framework/Trace.h"
#include "functional/framework/TrackedHeap.h"
#include "functional/paint/InGamePainterEnvironment.h"
#include "functional/render/DataCache.h"
#include "functional/render/Renderdriver.h"
#include "game/gfx/GfxMgr.h"
#include "game/gfx/MapMgr.h"
#include "game/main/Configuration.h"
#include "game/main/DisplayDevice.h"
#include "game/mapview/DayLight.h"
#include "game/mapview/IGMapView.h"
#include "game/mapview/InGamePainter.h"
#include "game/mapview/MapViewHooks.h"
#include "game/mapview/WaterEffect.h"
#include "game/roads/RoadRules.h"
#include "game/session/GameSession.h"
#include "game/state/EditorOwnCalls.h"
#include "game/state/IGPlayEnvironment.h"
#include "game/state/StandardImages.h"
#include "game/ui/FontCache.h"
#include "game/ui/PaintFunctions.h"
#include "platform/Time.h"

#include <chrono>
#include <cstring>
#include <new>

// Reset to zero by every InGameState constructor.
int32_t keyScrollVelocity[2] = {0, 0};
bool isFullScreen = false;

namespace {

bool hintsEnabled = true;

// Both the root view's animation time and the water frame use this clock.
double tickSeconds() { return double(platform::tickCount()) * double(0.001f); }

} // namespace

bool areHintsEnabled() { return hintsEnabled; }

bool setHintsEnabled(bool on)
{
    hintsEnabled = on;
    // Returns the value just set.
    return on;
}

int32_t getCurrentTime()
{
    return int32_t(std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count());
}

InGameState::InGameState(GameSession* session) : GameState(Kind), session_(session)
{
    TraceScope scope("InGameState::InGameState");
    installEditorOwnCalls();
    keyScrollVelocity[0] = keyScrollVelocity[1] = 0;
    isFullScreen = theConfiguration.refresh != -1;
    loadStandardImages();
    // In either case, the destructor does not delete the painter environment.
    if (thePainterEnvironment) {
        painterEnvironment_ = thePainterEnvironment;
    } else {
        painterEnvironment_ = new (TRACKED("InGameState::InGameState  InGamePainterEnvironment"))
            InGamePainterEnvironment();
        painterEnvironment_->setDisplaySize(int32_t(theConfiguration.width), int32_t(theConfiguration.height));
        // When init fails, a new video device is created instead.
        if (!painterEnvironment_->init(theRenderDriver))
            videoCreateDevice();
    }
    rootView_ = new (TRACKED("InGameState::InGameState  IGPlayEnvironment"))
        IGPlayEnvironment(Rect{0, 0, screenWidth(), screenHeight()}, this);
    rootView_->setPaintDevice(painterEnvironment_);
    rootView_->time = tickSeconds();
    rootView_->beginAnimate(10, 0);
    painterEnvironment_->setClip(Rect{0, 0, 0, 0}, 0);
    if (theMainArchive)
        theDataCache().setArchive(theMainArchive);
    initWaterEffect();
    // The light is kept per display frame, and the frame count goes on across
    // games: an earlier game's light would stand for this one's first frame.
    dayLight = DayLightState{};

    // Placement new into a raw tracked block, paired in the destructor with an explicit destructor
    // call and _deallocate, never with delete.
    void* block = trackedAllocate(sizeof(MapMgr), "InGameState::InGameState  MapMgr", "localio", __LINE__);
    mapMgr_ = new (block) MapMgr(&theDataCache());
    gfxMgr_ = new (TRACKED("InGameState::InGameState  GfxMgr")) GfxMgr(&theDataCache());
    // Groups are loaded before the session validates its map against this manager.
    mapMgr_->loadGroups();
    if (session_) {
        // The session is given the managers but not their ownership. It is deleted before them, so
        // they still exist while it is destroyed.
        session_->mapMgr = mapMgr_;
        session_->mapStore.setMapMgr(mapMgr_);
        session_->gfxMgr = gfxMgr_;
        session_->mapStore.validateMap(mapMgr_);
        // Also where the start path did not install the map view's hooks.
        installPropertyCacheRelease();
    }
}

InGameState::~InGameState()
{
    // Only pointers to this state's own session are cleared, so a session installed by a newer
    // state stays hooked.
    if (drawOrderSession == session_)
        drawOrderSession = nullptr;
    if (roadContext.session == session_)
        roadContext.session = nullptr;
    if (rootView_) {
        {
            TraceScope step("~InGameState ... deleting viewEnvironment");
            delete rootView_;
        }
        rootView_ = nullptr;
    }
    // The map view is a child of the root view and is not deleted separately here.
    mapView_ = nullptr;
    {
        TraceScope step("~InGameState ... deleting session\n");
        delete session_;
    }
    session_ = nullptr;
    {
        TraceScope step("~InGameState ... deleting gfxMgr\n");
        delete gfxMgr_;
    }
    gfxMgr_ = nullptr;
    // The terrain manager is no tracked object: its block is released as it was taken.
    if (mapMgr_) {
        mapMgr_->~MapMgr();
        _deallocate(mapMgr_);
    }
    mapMgr_ = nullptr;
}

void InGameState::event(uint32_t source, int32_t type, int32_t value)
{
    TraceScope scope("InGameState::event");
    // Type 65 runs the cleanup pass, type 33 pauses on value 0 and resumes otherwise, and type 50
    // with value 2 pops this state. Every other type goes to the base class.
    if (type == 65) {
        doGameStuff();
    } else if (type == 33) {
        if (session_)
            session_->setPause(value == 0);
    } else if (type == 50 && value == 2) {
        theGame->popGameState();
    } else {
        GameState::event(source, type, value);
    }
}

void InGameState::activate(FwWindow* window)
{
    TraceScope scope("InGameState::activate");
    GameState::activate(window);
    // The same receiver pair is registered here and unregistered in deactivate; the two must stay
    // matched.
    theGame->registerEventReceiver(0, 5, this);
}

void InGameState::deactivate(FwWindow* window)
{
    TraceScope scope("InGameState::deactivate");
    GameState::deactivate(window);
    theGame->unregisterEventReceiver(0, 5, this);
}

void InGameState::setSession(GameSession* session)
{
    TraceScope scope("InGameState::setSession");
    session_ = session;
    // These globals are what the destructor later clears if they still point at this session.
    drawOrderSession = session;
    roadContext.session = session;
    if (mapView_ && mapView_->getPainter())
        mapView_->getPainter()->setSession(session);
}

void InGameState::setMapView(IGMapView* view)
{
    mapView_ = view;
    // The root view forwards unhandled input to this view.
    if (rootView_)
        rootView_->mapView = view;
}

void InGameState::doGameStuff()
{
    TraceScope scope("InGameState::doGameStuff");
    if (session_)
        session_->mapStore.deleteDestroyedObjects();
}

void InGameState::setHint(GamePoint point, const char* text)
{
    // A null text becomes empty, which hides the hint.
    hintText_ = text ? text : "";
    hintPosition_ = point;
    if (hintText_.empty() || !rootView_)
        return;
    Point<int> size{0, 0};
    measureText(hintText_.c_str(), int32_t(hintText_.size()), defaultFont, size);
    const Rect& r = rootView_->rect;
    // The hint goes 16 pixels right of and below the point. If it would pass high, it is moved a
    // full extent before the point, or to 0 if that falls below low. Example: x 780, width 100,
    // screen 800 gives 896 > 800, so x = 680.
    auto place = [](int32_t at, int32_t extent, int32_t low, int32_t high) {
        if (at + 16 + extent > high) {
            at -= extent;
            return at < low ? 0 : at;
        }
        return at + 16;
    };
    hintPosition_.x = place(point.x, size.x, r.x, r.width);
    hintPosition_.y = place(point.y, size.y, r.y, r.height);
}

void InGameState::drawViewUnderlay()
{
    TraceScope scope("InGameState::drawViewUnderlay");
    const double now = tickSeconds();
    requestWaterFrame(now);
    // The frame time follows the game clock only when the session has one.
    if (painterEnvironment_ && session_ && session_->gameClock)
        painterEnvironment_->frameTime = session_->gameClock->getTime();
    if (!rootView_)
        return;
    rootView_->time = now;
    // Edge scrolling works only in full screen and with a map view.
    if (isFullScreen && mapView_) {
        int32_t velocity[2] = {keyScrollVelocity[0], keyScrollVelocity[1]};
        // The arrow keys take precedence; the mouse at the screen edge counts only when both axes
        // are zero. Example: mouse x 0 gives -4, and x 799 on an 800-wide screen gives +4.
        if (velocity[0] == 0 && velocity[1] == 0) {
            const GamePoint mouse = getMousePosition();
            const Rect& r = rootView_->rect;
            velocity[0] = mouse.x <= 0 ? -scrollStep : mouse.x >= r.width - 1 ? scrollStep : 0;
            velocity[1] = mouse.y <= 0 ? -scrollStep : mouse.y >= r.height - 1 ? scrollStep : 0;
        }
        mapView_->setScrollVelocity(velocity);
    }
    rootView_->postRepaint();
}

void InGameState::drawHint()
{
    if (hintText_.empty() || !hintsEnabled || !painterEnvironment_)
        return;
    Point<int> size{0, 0};
    measureText(hintText_.c_str(), int32_t(hintText_.size()), defaultFont, size);
    // A 2-pixel margin surrounds the text.
    const Rect box{hintPosition_.x - 2, hintPosition_.y - 2, size.x + 4, size.y + 4};
    // The clip's origin is the box corner, so the drawing below uses box-local coordinates from 0.
    painterEnvironment_->setClipAt(Point<int32_t>{box.x, box.y}, box, 0);
    const FloatRect local{0.0f, 0.0f, float(box.width), float(box.height)};
    painterEnvironment_->fillRect(local, 0x4000);
    painterEnvironment_->drawFrame(local, 0xF000);
    PaintContext pc;
    pc.rect = Rect{0, 0, box.width, box.height};
    pc.offsetX = 0;
    pc.offsetY = 0;
    pc.device = painterEnvironment_;
    textout(pc, Point<int>{2, 2}, hintText_.c_str(), int32_t(hintText_.size()), defaultFont, 0xFFFF);
}

GameSession* currentGameSession()
{
    if (!theGame)
        return nullptr;
    // Any other kind of state gives null.
    auto* state = dynamic_cast<InGameState*>(theGame->getCurrentState());
    return state ? state->getSession() : nullptr;
}
