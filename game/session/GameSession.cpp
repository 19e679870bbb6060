/*
 * Builds and tears down the session's two clocks and answers record questions about players,
 * parties, unit properties, families, living statuses and wall orientation. Every answer first
 * checks that the handle is non-zero and the database is bound, and returns 0 otherwise. Reads go
 * through getRecordData, which falls back to the zero block, so a missing party or properties
 * record reads as 0 rather than failing.
 */
#include "game/session/GameSession.h"

#include "functional/framework/Trace.h"
#include "game/session/RecordFields.h"
#include "platform/AsciiCase.h"

#include <cstring>

namespace {

constexpr int32_t BuildingSiteStatus = 8;
// The tenth character of the properties name (the name starts at 24).
constexpr uint32_t WallOrientationOffset = 33;
// The orientation character must lie inside the properties' name field, or the read below would
// leave it.
static_assert(WallOrientationOffset < Fields::UnitProperties::Name.info.offset + Fields::UnitProperties::Name.info.width);

} // namespace

const uint8_t zeroRecord[zeroRecordSize] = {};

PlacingMarker placingMarker;
bool GameSession::loadingFlag = false;

GameSession::GameSession()
    : players(16, 0)
    , mapStore(&isleGraph, 0)
{
    TraceScope scope("GameSession::GameSession");
    wallClock = new (TRACKED("GameSession::GameSession FwConstantTimeProvider")) FwConstantTimeProvider();
    // A throwing constructor runs no destructor, so the wall clock made above must be freed here
    // before the exception goes on.
    try {
        gameClock = new (TRACKED("GameSession::GameSession FwSpeedableTimeProvider"))
            FwSpeedableTimeProvider(0.0, wallClock, 0.0, 0.0);
    } catch (...) {
        delete wallClock;
        throw;
    }
}

GameSession::~GameSession()
{
    shutdownGame();
    // The game clock was built over the wall clock, so it is deleted first and never outlives it.
    delete gameClock;
    delete wallClock;
}

RecordHandle GameSession::getPlayer(PlayerId id) const
{
    // Ids at or past the table size, such as NoPlayer, answer 0 instead of reading past the
    // vector.
    return id < players.size() ? players[id] : 0;
}

PlayerId GameSession::getPlayerId(RecordHandle player) const
{
    if (!player || !bound())
        return NoPlayer;
    return readField(getRecordData(player), Fields::Players::PlayerId);
}

RecordHandle GameSession::getPlayersParty(RecordHandle player) const
{
    if (!player || !bound())
        return 0;
    RecordHandle tribe = database->firstChild(player, relations.player2tribe);
    // The party is reached through the player's first tribe link. A player without a tribe, or a
    // tribe without a party, gives 0.
    return tribe ? database->getParent(tribe, relations.Party2Tribe) : 0;
}

uint32_t GameSession::getPartyTypeOfPlayer(RecordHandle player) const
{
    // A player without tribe or party has party type 0.
    return readField(getRecordData(getPlayersParty(player)), Fields::Parties::PartyType);
}

ObjectId GameSession::getUnitsObjectId(RecordHandle unit) const
{
    return readField(getRecordData(unit), Fields::Units::ObjectId);
}

RecordHandle GameSession::getPropsIDOfPlayer(uint32_t unitTypeId, RecordHandle player, RecordHandle after) const
{
    TraceScope scope("GameSession::getPropsIDOfPlayer");
    RecordHandle party = getPlayersParty(player);
    if (!party)
        return 0;
    // Unlike getPartyTypeOfPlayer, a player without a party finds nothing instead of searching
    // party type 0.
    return getPropsIDFromType(unitTypeId, readField(getRecordData(party), Fields::Parties::PartyType), after);
}

RecordHandle GameSession::findByNameIndex(const char* name) const
{
    TraceScope scope("GameSession::findByNameIndex");
    const TextField& key = Fields::UnitProperties::Name;
    // The name must leave at least one byte of the key field unused. Because the record starts
    // zeroed, the bytes after the name are 0 in the search key.
    if (!bound() || !name || std::strlen(name) >= key.info.width)
        return 0;
    uint8_t record[zeroRecordSize] = {};
    writeText(record, key, name);
    return database->findByStringKey(indexes.Props_Type, record);
}

void GameSession::setUnitsFamily(RecordHandle family, RecordHandle unit)
{
    TraceScope scope("GameSession::setUnitsFamily");
    if (!unit || !bound())
        return;
    // The old family link is cut first, so a unit keeps at most one family. A family of 0 only
    // removes the unit from its family.
    if (database->getParent(unit, relations.family2unit))
        database->unlink(relations.family2unit, unit, true);
    if (family)
        database->link(relations.family2unit, family, unit);
}

RecordHandle GameSession::isUnitOnLivingStatus(RecordHandle unit, int32_t status) const
{
    TraceScope scope("GameSession::isUnitOnLivingStatus");
    if (!bound() || !unit)
        return 0;
    // The first connection whose living state has the asked Id is returned. A connection without a
    // state is skipped.
    for (RecordHandle con : database->children(unit, relations._unit2livingStatus)) {
        RecordHandle state = database->getParent(con, relations._livingStatus2unit);
        if (state && readField(getRecordData(state), Fields::LivingStates::Id) == status)
            return con;
    }
    return 0;
}

uint32_t GameSession::getWallOri(RecordHandle unit) const
{
    TraceScope scope("GameSession::getWallOri");
    if (!bound() || !unit || isUnitOnLivingStatus(unit, BuildingSiteStatus))
        return 0;
    RecordHandle properties = database->getParent(unit, relations.Property2Unit);
    const std::string name = readText(getRecordData(properties), Fields::UnitProperties::Name);
    const size_t at = WallOrientationOffset - Fields::UnitProperties::Name.info.offset;
    // A name shorter than ten characters has no orientation.
    if (name.size() <= at)
        return 0;
    const auto c = static_cast<unsigned char>(platform::asciiLower(name[at]));
    // The character is read as a lower-case hex digit: 'B' becomes 'b' (98), giving 98 - 87 = 11,
    // which is bits 0, 1 and 3 (north, west, south). A digit '5' gives 53 - 48 = 5.
    return c >= 'a' ? uint32_t(c) - 87 : uint32_t(c) - 48;
}
