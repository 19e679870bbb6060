// The game state of the in-game interface, created over one game session. It
// builds the drawing context, the root view and the managers the map needs,
// turns the main loop's events into work, scrolls the map view at the screen
// border in full screen, and keeps and draws the hint a view asks for.
#pragma once

#include "functional/gamestate/GameState.h"

#include <string>

class GameSession;
class GfxMgr;
class IGMapView;
class IGPlayEnvironment;
class InGamePainterEnvironment;
class MapMgr;

// The velocity the arrow keys ask for; each component -scrollStep, 0 or scrollStep.
extern int32_t keyScrollVelocity[2];
// True unless "video.refresh" is -1 (a window); set by every in-game state.
extern bool isFullScreen;
constexpr int32_t scrollStep = 4;

class InGameState : public GameState {
public:
    static constexpr int32_t Kind = 4;

    explicit InGameState(GameSession* session);
    ~InGameState() override;
    InGameState(const InGameState&) = delete;
    InGameState& operator=(const InGameState&) = delete;

    void event(uint32_t source, int32_t type, int32_t value) override;
    void activate(FwWindow* window) override;
    void deactivate(FwWindow* window) override;
    void setHint(GamePoint point, const char* text) override;
    void drawViewUnderlay() override;
    void drawHint() override;

    // Hands the session to the map drawing too; the previous one is neither
    // deleted nor detached.
    void setSession(GameSession* session);
    GameSession* getSession() const { return session_; }
    GfxMgr* getGfxMgr() const { return gfxMgr_; }
    MapMgr* getMapMgr() const { return mapMgr_; }
    IGPlayEnvironment* getRootView() const { return rootView_; }
    InGamePainterEnvironment* getPainterEnvironment() const { return painterEnvironment_; }
    // The main map view, a child of the root view; null until one is set.
    IGMapView* getMapView() const { return mapView_; }
    // Also the map view of the root view.
    void setMapView(IGMapView* view);

    void doGameStuff();

    const std::string& getHintText() const { return hintText_; }
    GamePoint getHintPosition() const { return hintPosition_; }

private:
    std::string hintText_;
    GamePoint hintPosition_{0, 0};
    GameSession* session_;      // owned
    GfxMgr* gfxMgr_ = nullptr;  // owned
    MapMgr* mapMgr_ = nullptr;  // owned
    InGamePainterEnvironment* painterEnvironment_ = nullptr;
    IGPlayEnvironment* rootView_ = nullptr; // owned
    IGMapView* mapView_ = nullptr;
};

// The session of the current game state; null unless the Game exists and its
// current state is an in-game state with a session.
GameSession* currentGameSession();

// Whether hints are drawn; on at start.
bool areHintsEnabled();
bool setHintsEnabled(bool on);
// Seconds since 1970-01-01 00:00 UTC.
int32_t getCurrentTime();
