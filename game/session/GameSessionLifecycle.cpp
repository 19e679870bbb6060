/*
 * Starts and ends game sessions. initNewGame resets timing, seeds the random generator, clears the
 * synced scores and sets up the map store, then builds and links the database, reporting progress
 * through stage percentages. shutdownGame clears the map, caches, players, selection and graphics,
 * then deletes the database. shutdownGameForLoad first deletes the unit records and kills players
 * so that the map clears with no units left. Host callbacks for progress, listener notification,
 * map destruction and cache erasure are held in one file-level hooks object set through
 * setGameSessionHooks; each callback is optional and is skipped when empty.
 */
#include "game/session/GameSession.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/random/CRandom.h"
#include "game/gfx/GfxMgr.h"
#include "game/makedb/MakeDefaultDB.h"

#include <ctime>

namespace {

struct LoadingStage {
    const char* name;
    int first;
    int last;
};

// Each stage maps its steps onto a slice of 0 to 100: session 0–2, database 2–12, graphics 12–100.
constexpr LoadingStage loadingStages[] = {
    {"Init Session", 0, 2},
    {"Init Database", 2, 12},
    {"Loading Gfx", 12, 100},
};

GameSessionHooks hooks;

} // namespace

void setGameSessionHooks(const GameSessionHooks& newHooks)
{
    hooks = newHooks;
}

const GameSessionHooks& gameSessionHooks()
{
    return hooks;
}

// The step is interpolated inside the stage's slice with integer division. Stage 1, step 1 of 5
// gives 2 + 1*10/5 = 4. An invalid stage or a step count of 0 or less reports nothing and returns
// 0.
int reportLoadingProgress(int stage, int step, int steps)
{
    if (stage < 0 || stage >= int(std::size(loadingStages)) || steps <= 0)
        return 0;
    const LoadingStage& s = loadingStages[stage];
    const int percentage = s.first + step * (s.last - s.first) / steps;
    if (hooks.showLoadingProgress)
        hooks.showLoadingProgress(0, 100, percentage);
    return percentage;
}

void notifySessionListeners(uint32_t mask, int32_t data)
{
    if (hooks.notifyListeners)
        hooks.notifyListeners(mask, data);
}

void GameSession::shutdownGame()
{
    TraceScope scope("GameSession::shutdownGame");
    logPrintf("shutdownGame.\n");
    if (database && hooks.destroyCurrentMap)
        hooks.destroyCurrentMap(true);
    logPrintf("2000 .gamesession: My player ID is %d.\n", 255);
    myPlayerId = NoPlayer;
    setMenuPlayerId(NoPlayer);
    activePlayerMask = 0xffff;
    if (hooks.erasePropertyCache)
        hooks.erasePropertyCache();
    mineSites.clear();
    mineCavernAmounts.clear();
    placingMarker.objectId = 0;
    playerIds.clear();
    std::fill(players.begin(), players.end(), 0);
    clearSelection();
    mapStore.clearAll();
    if (gfxMgr)
        gfxMgr->clear();
    // The database is deleted only after the map, caches, players and graphics are cleared, and
    // linked is reset with it.
    delete database;
    database = nullptr;
    linked = false;
    resetGameClock();
}

void GameSession::shutdownGameForLoad()
{
    TraceScope scope("GameSession::shutdownGameForLoad");
    if (database) {
        // The records go as deleting each would take them, all at once: the
        // database goes next, and the map's clearing must find no unit left.
        // What a unit's delete takes along goes first, table by table, rather
        // than record by record under each unit: those records hang under
        // units, and whatever else such a table held goes with the database.
        if (const TABLE_DESC* units = database->getTableDesc(tables.Units)) {
            const std::vector<uint32_t> relationIds = units->relationIds;
            for (uint32_t id : relationIds) {
                const RELATION_DESC* relation = database->getRelationDesc(id);
                // Only relations from units to another table with delete rule 0 are emptied;
                // relations from units to units are left to the unit deletion below.
                if (relation && relation->parentTable == tables.Units && relation->childTable != tables.Units
                    && relation->deleteRule == 0)
                    database->deleteAllRecords(relation->childTable);
            }
        }
        database->deleteAllRecords(tables.Units);
        // Players 0 and 1 keep their objects; every player from 2 up is killed before the store is
        // cleared.
        for (uint8_t player = 2; player < MapStore::PlayerCount; ++player)
            mapStore.killPlayer(player);
        mapStore.clearAll();
    }
    shutdownGame();
}

bool GameSession::initNewGame()
{
    TraceScope scope("GameSession::initNewGame");
    reportLoadingProgress(0, 0, 2);
    paused = false;
    savedGameSpeed = 0.0;
    gameSpeed = 0.0;
    timer = 0;
    pauseCount = 0;
    logPrintf("Initializing new Game...\n");
    logPrintf("Init Members...\n");
    const std::time_t now = std::time(nullptr);
    // The generator and unitSeed take the same wall-clock seconds, so two games started in the
    // same second get equal seeds.
    crtSrand(uint32_t(now));
    unitSeed = uint32_t(now);
    resetSyncedScores();
    logPrintf("Init MapStore...\n");
    mapStore.initPlayer(0, 0);
    mapStore.initPlayer(1, 0);
    const ObjectEntry marker {};
    // The placing marker becomes a fresh object of player 0, created after players 0 and 1 are
    // initialised.
    placingMarker.objectId = mapStore.newObject(0, marker);
    logPrintf("Initialization complete...\n");
    reportLoadingProgress(0, 2, 2);
    return initDatabase();
}

bool GameSession::initDatabase()
{
    TraceScope scope("GameSession::initDatabase");
    logPrintf("[initDatabase] makeDefaultDB...\n");
    reportLoadingProgress(1, 0, 5);
    // An existing database is reused; makeDefaultDB runs only when there is none, and its failure
    // sets bindingError.
    if (!database && !makeDefaultDB(&database)) {
        bindingError = "The game database could not be built.";
        return false;
    }
    reportLoadingProgress(1, 1, 5);
    if (!linkDatabase()) {
        // Nothing may go on reading a database the session cannot use.
        delete database;
        database = nullptr;
        return false;
    }
    return true;
}
