// The end of a player: every unit of it destroyed, then its record.
#include "game/session/GameSession.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"

#include <vector>

namespace {
constexpr uint32_t KeepFamily = 2;
}

void GameSession::destroyPlayer(PlayerId id)
{
    TraceScope scope("GameSession::destroyPlayer");
    if (isPlayerActive(id))
        proxyDestroyPlayer(id);
}

void GameSession::proxyDestroyPlayer(PlayerId id)
{
    TraceScope scope("GameSession::proxyDestroyPlayer");
    // The menu player is reset first, so it never points at a player whose records are gone.
    if (id == menuPlayerId)
        setMenuPlayerId(NoPlayer);
    const RecordHandle player = getPlayer(id);
    std::vector<ObjectId> units;
    // The object ids are gathered before any unit is destroyed, because the destruction may change
    // the Player2Unit children being walked.
    if (bound())
        for (RecordHandle unit : database->children(player, relations.Player2Unit))
            units.push_back(getUnitsObjectId(unit));
    for (ObjectId unit : units)
        destroyUnit(unit, KeepFamily);
    stubDestroyPlayer(id);
}

bool GameSession::stubDestroyPlayer(PlayerId id)
{
    TraceScope scope("GameSession::stubDestroyPlayer");
    // An id past the end of players, or a slot already cleared, fails with a log line and leaves
    // everything as it was.
    const RecordHandle player = id < players.size() ? players[id] : 0;
    if (!player || !bound()) {
        logPrintf("stubDestroyPlayer: player == 0\n");
        return false;
    }
    // This repeats until the player has no units. Each pass removes the first child, either
    // through its destruction or by deleting its record.
    while (const RecordHandle unit = database->firstChild(player, relations.Player2Unit)) {
        stubDestroyUnit(getUnitsObjectId(unit), KeepFamily);
        // A unit without map object is not taken by its destruction.
        if (database->firstChild(player, relations.Player2Unit) == unit)
            database->deleteRecord(unit, 1);
    }
    database->deleteRecord(player, 1);
    players[id] = 0;
    // Map objects are dropped here only for ids below 4 or above 11; players with other ids keep
    // theirs.
    if (id < 4 || id > 11) {
        mapStore.destroyObjectsOfPlayer(id);
        mapStore.deleteDestroyedObjects();
    }
    notifySessionListeners(0x1000000, 0);
    playerIds.remove(id);
    return true;
}
