// The standard knight template of a player: a KnightTemplates record of the
// player's party that its level and reputation have reached.
#include "game/state/EditInGameState.h"

#include "functional/framework/Trace.h"
#include "functional/random/CRandom.h"
#include "game/session/GameSession.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

uint16_t u16At(const void* data, size_t at)
{
    uint16_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(data) + at, sizeof v);
    return v;
}

} // namespace

KnightTemplateData EditInGameState::makeStandardTemplate(uint8_t playerId)
{
    TraceScope scope("EditInGameState::makeStandardTemplate");
    KnightTemplateData result {};
    GameSession* session = getSession();
    if (!session || !session->database)
        return result;
    DataBase& db = *session->database;
    const RecordHandle player = session->getPlayer(playerId);
    const RecordHandle party = session->getPlayersParty(player);
    if (!player || !party)
        return result;
    const int level = session->getTechlevel(player);
    const int reputation = uint8_t(session->getPlayersReputation(player));
    const int partyId = u16At(session->getRecordData(party), 2);
    const uint32_t table = session->tables.KnightTemplates;
    const uint32_t size = table ? db.getTableDesc(table)->dataSize : 0;
    std::vector<RecordHandle> candidates;
    for (RecordHandle r = table ? db.firstRecord(table) : 0; r; r = db.nextRecord(table, r)) {
        const void* data = session->getRecordData(r);
        if (size < KNIGHT_TEMPLATE_MIN_REPUTATION + 2)
            break;
        if (int(u16At(data, KNIGHT_TEMPLATE_MIN_TECH_LEVEL)) <= level && int(u16At(data, KNIGHT_TEMPLATE_PARTY_ID)) == partyId
            && int(u16At(data, KNIGHT_TEMPLATE_MIN_REPUTATION)) <= reputation)
            candidates.push_back(r);
    }
    if (candidates.empty())
        return result;
    const RecordHandle chosen = candidates[size_t(crtRand()) % candidates.size()];
    std::memcpy(result.data(), session->getRecordData(chosen), std::min<size_t>(size, result.size()));
    return result;
}
