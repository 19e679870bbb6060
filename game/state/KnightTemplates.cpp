// The standard knight template of a player: a KnightTemplates record of the
// player's party that its level and reputation have reached.
#include "game/state/EditInGameState.h"

#include "functional/framework/Trace.h"
#include "game/savegame/SaveEntries.h"
#include "game/session/GameSession.h"

KnightTemplateData EditInGameState::makeStandardTemplate(uint8_t playerId)
{
    TraceScope scope("EditInGameState::makeStandardTemplate");
    GameSession* session = getSession();
    return session ? standardKnightTemplate(*session, playerId) : KnightTemplateData {};
}
