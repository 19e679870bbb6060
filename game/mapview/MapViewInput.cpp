/*
 * Sends tick and key queries to the hooks in mapViewInput when they are set, or else to the
 * platform clock and the running game.
 */
#include "game/mapview/MapViewInput.h"

#include "functional/framework/Game.h"
#include "platform/Time.h"

MapViewInput mapViewInput;

uint32_t mapViewTicks()
{
    return mapViewInput.ticks ? mapViewInput.ticks() : platform::tickCount();
}

bool mapViewKeyDown(int32_t code)
{
    if (mapViewInput.keyDown)
        return mapViewInput.keyDown(code);
    // With no hook and no game, every key reads as up.
    return theGame && theGame->isKeyDown(code);
}
