/*
 * Commands that create the editor state and its session, restart or load its game, and set the
 * fog-of-war player and the level of detail. Numeric arguments go through readCommandInt, and
 * several commands end by centering the mouse cursor.
 */
#include "game/console/StartupCommands.h"

#include "functional/framework/Game.h"
#include "functional/framework/Log.h"
#include "functional/framework/TrackedHeap.h"
#include "game/console/Operators.h"
#include "game/core/LevelOfDetail.h"
#include "game/main/MouseCursor.h"
#include "game/session/GameSession.h"
#include "game/state/EditInGameState.h"

std::string cmdInit(std::vector<std::string>& arguments)
{
    // Any first argument starts the editor; its text is never read.
    if (!arguments.empty() && theGame) {
        logPrintf("1000 .console: start editor issued.\n");
        auto* session = new (TrackedAllocation{"localio createInGameSate GameSession", "localio", __LINE__}) GameSession();
        EditInGameState* state = nullptr;
        try {
            state = new (TrackedAllocation{"localio createInGameSate EditInGameState", "localio", __LINE__})
                EditInGameState(session, 0);
        } catch (...) {
            delete session;
            throw;
        }
        // From here the state owns the session.
        theGame->pushGameState(state, true, true);
        // Only after the push is the session linked back to its state and given the state's
        // graphics manager.
        session->gameState = state;
        session->mapStore.setGfxMgr(state->getGfxMgr());
        state->setSession(session);
    }
    // Runs even when no editor was started.
    centerMouseCursor();
    return std::string();
}

std::string cmdLocal(std::vector<std::string>&)
{
    if (GameSession* session = currentGameSession()) {
        session->startLocalGame();
        centerMouseCursor();
    }
    return std::string();
}

std::string cmdStart(std::vector<std::string>&)
{
    auto* state = theGame ? dynamic_cast<EditInGameState*>(theGame->getCurrentState()) : nullptr;
    GameSession* session = state ? state->getSession() : nullptr;
    if (!session)
        return std::string();
    // The old game is shut down before the new one is initialised, and the editor begins only
    // after both steps.
    session->shutdownGame();
    session->initNewGame();
    state->beginEditor();
    centerMouseCursor();
    return std::string();
}

std::string cmdStartHost(std::vector<std::string>&)
{
    GameSession* session = currentGameSession();
    if (session && (session->sessionMode == 1 || session->sessionMode == 2 || session->sessionMode == 3))
        session->loadMap(0);
    return std::string();
}

std::string cmdSetFow(std::vector<std::string>& arguments)
{
    // The value is cut to 8 bits, so 257 sets player 1.
    if (!arguments.empty())
        setFogOfWarPlayer(uint8_t(readCommandInt(arguments[0])));
    return std::string();
}

std::string cmdSetLod(std::vector<std::string>& arguments)
{
    if (!arguments.empty()) {
        const int32_t level = readCommandInt(arguments[0]);
        // Any other level, such as 5 or -1, leaves the current level as it was.
        if (level >= 0 && level <= 3)
            setLevelOfDetail(level);
    }
    return std::string();
}
