// The game state of the in-game interface, created over one game session. It
// owns the session, the graphics-group manager and the terrain manager, and
// runs the session's housekeeping on the idle event.
#pragma once

#include "functional/gamestate/GameState.h"

class GameSession;
class GfxMgr;
class IGMapView;
class MapMgr;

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

    // The previous session is neither deleted nor detached.
    void setSession(GameSession* session);
    GameSession* getSession() const { return session_; }
    GfxMgr* getGfxMgr() const { return gfxMgr_; }
    MapMgr* getMapMgr() const { return mapMgr_; }
    // The main map view, a child of the root view; null until one is set.
    IGMapView* getMapView() const { return mapView_; }
    void setMapView(IGMapView* view) { mapView_ = view; }

    void doGameStuff();

private:
    GameSession* session_;      // owned
    GfxMgr* gfxMgr_ = nullptr;  // owned
    MapMgr* mapMgr_ = nullptr;  // owned
    IGMapView* mapView_ = nullptr;
};

// The session of the current game state; null unless the Game exists and its
// current state is an in-game state with a session.
GameSession* currentGameSession();
