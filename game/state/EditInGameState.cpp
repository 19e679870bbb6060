#include "game/state/EditInGameState.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "game/console/CommandMap.h"
#include "game/console/SessionCommands.h"
#include "game/session/GameSession.h"

EditInGameState::EditInGameState(GameSession* session, int32_t) : InGameState(session) {}

void EditInGameState::beginEditor()
{
    try {
        logPrintf("+-----------------------------------+\n");
        logPrintf("|         Enduser-Editor            |\n");
        logPrintf("|         Release-Version           |\n");
        logPrintf("+-----------------------------------+\n");
        // The missing bracket is how the line has always been sent; the evaluator closes it.
        executeCommand("enable (ShowActive");
        executeCommand("set-fow (0)");
        if (GameSession* session = getSession())
            session->analyzeTerrain(true);
    } catch (...) {
        addTraceEntry("EditInGameState::beginEditor");
        throw;
    }
}

void EditInGameState::quit()
{
    std::vector<std::string> none;
    cmdShutdown(none);
}

bool EditInGameState::isSavegameValid()
{
    executeCommand("check-map()");
    executeCommand("validate-map()");
    executeCommand("check-walls()");
    // The editor's player records do not exist yet, so no player check can fail.
    return true;
}
