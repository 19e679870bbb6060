#include "game/state/InGameState.h"

#include "functional/framework/Game.h"
#include "functional/framework/Trace.h"
#include "functional/framework/TrackedHeap.h"
#include "functional/render/DataCache.h"
#include "game/gfx/GfxMgr.h"
#include "game/gfx/MapMgr.h"
#include "game/mapview/MapViewHooks.h"
#include "game/roads/RoadRules.h"
#include "game/session/GameSession.h"

#include <new>

InGameState::InGameState(GameSession* session) : GameState(Kind), session_(session)
{
    void* block = trackedAllocate(sizeof(MapMgr), "InGameState::InGameState  MapMgr", "localio", __LINE__);
    mapMgr_ = new (block) MapMgr(&theDataCache());
    gfxMgr_ = new (TRACKED("InGameState::InGameState  GfxMgr")) GfxMgr(&theDataCache());
    mapMgr_->loadGroups();
    if (session_) {
        session_->mapMgr = mapMgr_;
        session_->mapStore.setMapMgr(mapMgr_);
        session_->gfxMgr = gfxMgr_;
        session_->mapStore.validateMap(mapMgr_);
    }
}

InGameState::~InGameState()
{
    if (drawOrderSession == session_)
        drawOrderSession = nullptr;
    if (roadContext.session == session_)
        roadContext.session = nullptr;
    delete session_;
    session_ = nullptr;
    delete gfxMgr_;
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
    GameState::activate(window);
    theGame->registerEventReceiver(0, 5, this);
}

void InGameState::deactivate(FwWindow* window)
{
    GameState::deactivate(window);
    theGame->unregisterEventReceiver(0, 5, this);
}

void InGameState::setSession(GameSession* session)
{
    session_ = session;
    drawOrderSession = session;
    roadContext.session = session;
}

void InGameState::doGameStuff()
{
    if (session_)
        session_->mapStore.deleteDestroyedObjects();
}

GameSession* currentGameSession()
{
    if (!theGame)
        return nullptr;
    auto* state = dynamic_cast<InGameState*>(theGame->getCurrentState());
    return state ? state->getSession() : nullptr;
}
