// The invention units a player owns, by type id, sorted: what the inventions
// dialog leaves in the session.
#pragma once

#include "game/db/DataBase.h"
#include "game/session/GameSession.h"
#include "game/session/RecordFields.h"

#include <algorithm>
#include <cstdint>
#include <vector>

inline std::vector<uint32_t> ownedInventions(GameSession& session, RecordHandle player)
{
    std::vector<uint32_t> out;
    DataBase& db = *session.database;
    for (RecordHandle u = db.firstChild(player, session.relations.Player2Unit); u;
         u = db.nextChild(u, session.relations.Player2Unit)) {
        const void* props = session.getRecordData(db.getParent(u, session.relations.Property2Unit));
        if (readField(props, Fields::UnitProperties::UnitClass) == Fields::UnitClasses::Invention)
            out.push_back(readField(props, Fields::UnitProperties::TypeId));
    }
    std::sort(out.begin(), out.end());
    return out;
}
