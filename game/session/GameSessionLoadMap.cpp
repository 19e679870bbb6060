#include "game/session/GameSession.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "game/console/CommandMap.h"

bool GameSession::loadMap(int32_t argument)
{
    if (sessionMode != 1 && sessionMode != 2 && sessionMode != 3)
        return false;
    return proxyLoadMap(argument);
}

bool GameSession::proxyLoadMap(int32_t argument)
{
    return traced("GameSession::proxyLoadMap", [&] {
        logPrintf("Sending load map to game.\n");
        return stubLoadMap(argument);
    });
}

bool GameSession::stubLoadMap(int32_t)
{
    return traced("GameSession::stubLoadMap", [&] {
        logPrintf("Received load map.\n");
        executeCommand("start ()");
        return true;
    });
}
