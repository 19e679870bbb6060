/*
 * Fills a painter hook set and registers it, installs the session's cache release, and registers
 * the console command. Painter hooks that are not assigned here keep their default values.
 */
#include "game/mapview/MapViewHooks.h"

#include "functional/paint/InGamePainterEnvironment.h"
#include "game/core/CommandMap.h"
#include "game/mapview/DisplayProperties.h"
#include "game/mapview/DrawOrder.h"
#include "game/mapview/InGamePainter.h"
#include "game/mapview/LogoScreen.h"
#include "game/mapview/WaterEffect.h"
#include "game/session/GameSession.h"

GameSession* drawOrderSession = nullptr;

void installMapViewHooks()
{
    PainterEnvironmentHooks painter;
    painter.drawLogoScreen = drawLogoScreen;
    painter.advanceCurrentFrame = advanceCurrentFrame;
    painter.waterRefreshPending = [] { return waterFramePending; };
    // The refresh steps the simulation, renders it into waterPixels and bumps waterGeneration, and
    // only then clears the pending flag.
    painter.refreshWater = [] {
        stepWaterEffect();
        renderWaterTexture(waterPixels);
        ++waterGeneration;
        waterFramePending = false;
    };
    setPainterEnvironmentHooks(painter);
    installPropertyCacheRelease();
    registerCommand("check-order", cmdCheckOrder);
}

void installPropertyCacheRelease()
{
    // Starting from the current session hooks replaces only the cache release and keeps every
    // other hook.
    GameSessionHooks session = gameSessionHooks();
    session.erasePropertyCache = erasePropertyCache;
    setGameSessionHooks(session);
}

std::string cmdCheckOrder(std::vector<std::string>&)
{
    // With no session set, the command does nothing. The arguments are never read.
    if (drawOrderSession)
        checkDrawOrder(drawOrderSession->mapStore);
    return std::string();
}
