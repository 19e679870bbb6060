// Diplomatic relations between players, and their reputation.
#include "game/session/GameSession.h"

#include "functional/framework/Trace.h"


namespace {


// Relation values (1, an alliance, no rule here acts on).
constexpr uint32_t Peace = 2;
constexpr uint32_t War = 3;
constexpr uint32_t WarEvent = 22;
constexpr uint32_t PeaceEvent = 23;

} // namespace

// Relation records hang under two players through two relations, one as who and one as whom. The
// search looks both ways, so a record linked as (other, player) is found as well as one linked as
// (player, other). It returns 0 when the database is missing, either handle is 0, or no record
// joins the pair.
RecordHandle GameSession::findRelation(RecordHandle player, RecordHandle other) const
{
    if (!database || !player || !other)
        return 0;
    for (RecordHandle r : database->children(player, relations.pl2diplRelWho))
        if (database->getParent(r, relations.pl2diplRelWhom) == other)
            return r;
    for (RecordHandle r : database->children(player, relations.pl2diplRelWhom))
        if (database->getParent(r, relations.pl2diplRelWho) == other)
            return r;
    return 0;
}

// A robber on either side always gives War. A pair with no relation record counts as Peace, so a
// fresh game is peaceful without storing any records.
int GameSession::getDiplomaticRelation(RecordHandle player, RecordHandle other)
{
    TraceScope scope("GameSession::getDiplomaticRelation");
    if (getPlayerId(player) == RobberPlayer || getPlayerId(other) == RobberPlayer)
        return War;
    const RecordHandle relation = findRelation(player, other);
    return relation ? int(field(relation, Fields::DiplRel::RelationValue)) : int(Peace);
}

void GameSession::setDiplomaticRelation(RecordHandle player, RecordHandle other, int value)
{
    TraceScope scope("GameSession::setDiplomaticRelation");
    if (!database || !player || !other)
        return;
    RecordHandle relation = findRelation(player, other);
    // A new record takes player as who and other as whom. Its value starts as newRecord leaves it,
    // and the comparison below decides whether the change is announced.
    if (!relation) {
        relation = database->newRecord(tables.DiplRel);
        database->link(relations.pl2diplRelWho, player, relation);
        database->link(relations.pl2diplRelWhom, other, relation);
    }
    // Setting the value a pair already holds returns before any event, so a repeated declaration
    // fires no second peace or war events.
    if (field(relation, Fields::DiplRel::RelationValue) == uint32_t(value))
        return;
    setField(relation, Fields::DiplRel::RelationValue, uint32_t(value));
    if (uint32_t(value) == Peace) {
        playerEvent(PeaceEvent, player);
        playerEvent(PeaceEvent, other);
        // Fighting is stopped in both directions, once with each player as the first argument.
        stopFighting(player, other);
        stopFighting(other, player);
    } else if (uint32_t(value) == War) {
        playerEvent(WarEvent, player);
        playerEvent(WarEvent, other);
    }
}

bool GameSession::isAtWar(RecordHandle player)
{
    TraceScope scope("GameSession::isAtWar");
    if (!database || !player)
        return false;
    // Only records with this player on the who side are checked. A relation stored with another
    // player as who does not count here.
    for (RecordHandle r : database->children(player, relations.pl2diplRelWho))
        if (field(r, Fields::DiplRel::RelationValue) == War)
            return true;
    return false;
}

// Both handlers ignore the other player and only give the player a new trade id.
void GameSession::newWarDeclaration(RecordHandle player, RecordHandle /*other*/)
{
    TraceScope scope("GameSession::newWarDeclaration");
    createNewTradeID(player);
}

void GameSession::newPeaceTrading(RecordHandle player, RecordHandle /*other*/)
{
    TraceScope scope("GameSession::newPeaceTrading");
    createNewTradeID(player);
}

int GameSession::getPlayersReputation(RecordHandle player)
{
    TraceScope scope("GameSession::getPlayersReputation");
    return player && database ? int(field(player, Fields::Players::Reputation)) : 0;
}

// States are tested in a fixed order, and the first threshold passed decides: popular 3, accepted
// 2, notorious 1, else 0. For example, with reputation 12 against thresholds popular 50, accepted
// 10 and notorious -20, isPopular fails and isAccepted gives 2.
int GameSession::getPlayersReputationState(RecordHandle player)
{
    TraceScope scope("GameSession::getPlayersReputationState");
    if (isPopular(player))
        return 3;
    if (isAccepted(player))
        return 2;
    if (isNotorious(player))
        return 1;
    return 0;
}

// The player's reputation is read as a signed 32-bit value and compared with the threshold field
// of the first GameData record. Only a strictly greater value passes, so a reputation equal to the
// threshold fails. Without a database, a GameData record or a player, nothing passes.
bool GameSession::passesReputationThreshold(RecordHandle player, const RecordField<int32_t>& threshold) const
{
    const RecordHandle gameData = database ? database->firstRecord(tables.GameData) : 0;
    if (!gameData || !player)
        return false;
    return int32_t(field(player, Fields::Players::Reputation)) > field(gameData, threshold);
}

bool GameSession::isPopular(RecordHandle player)
{
    TraceScope scope("GameSession::isPopular");
    return passesReputationThreshold(player, Fields::Economy::PopularThreshold);
}

bool GameSession::isAccepted(RecordHandle player)
{
    TraceScope scope("GameSession::isAccepted");
    return passesReputationThreshold(player, Fields::Economy::AcceptedThreshold);
}

bool GameSession::isNotorious(RecordHandle player)
{
    TraceScope scope("GameSession::isNotorious");
    return passesReputationThreshold(player, Fields::Economy::NotoriousThreshold);
}
