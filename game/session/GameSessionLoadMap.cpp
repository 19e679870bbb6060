/*
 * Loading a map runs in three steps: loadMap checks the session mode, proxyLoadMap passes the
 * request on, and stubLoadMap runs the start command. clearMap destroys the units of a bound
 * database and then empties the map store.
 */
#include "game/session/GameSession.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "game/core/CommandMap.h"

#include <vector>

bool GameSession::loadMap(int32_t argument)
{
    // Only session modes 1, 2 and 3 load a map. Any other mode returns false and runs no command.
    if (sessionMode != 1 && sessionMode != 2 && sessionMode != 3)
        return false;
    return proxyLoadMap(argument);
}

bool GameSession::proxyLoadMap(int32_t argument)
{
    TraceScope scope("GameSession::proxyLoadMap");
    logPrintf("Sending load map to game.\n");
    return stubLoadMap(argument);
}

bool GameSession::stubLoadMap(int32_t)
{
    TraceScope scope("GameSession::stubLoadMap");
    logPrintf("Received load map.\n");
    executeCommand("start ()");
    return true;
}

void GameSession::clearMap()
{
    TraceScope scope("GameSession::clearMap");
    // Destroying one unit can take others with it, so the object ids are
    // taken before any record goes.
    std::vector<ObjectId> doomed;
    if (bound())
        for (RecordHandle unit = database->firstRecord(tables.Units); unit;
             unit = database->nextRecord(tables.Units, unit))
            doomed.push_back(getUnitsObjectId(unit));
    // Units are destroyed in the reverse of the order in which the table walk found them.
    for (auto id = doomed.rbegin(); id != doomed.rend(); ++id)
        destroyUnit(*id, 1);
    mapStore.clearAll();
    mapStore.clearResourceMap();
}
