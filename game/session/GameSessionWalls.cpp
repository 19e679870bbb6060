#include "game/session/GameSession.h"

#include "functional/framework/Trace.h"

RecordHandle GameSession::getPlayerPropsOfType(RecordHandle unitType, RecordHandle player) const
{
    return traced("GameSession::getPlayerPropsOfType", [&]() -> RecordHandle {
        if (!bound() || !unitType)
            return 0;
        return propsOfTypeForParty(unitType, getPlayersParty(player));
    });
}
