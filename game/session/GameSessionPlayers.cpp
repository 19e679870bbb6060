/*
 * Keeps track of which player the session controls and creates player records. Each new player
 * gets a tribe link, map store setup and trade states with the other players. The code also
 * decides whether a player may build a kind of unit. newPlayer chooses the session's own player id
 * and goes through proxyNewPlayer to stubNewPlayer. stubNewPlayer fills a zeroed record buffer,
 * registers the player in mapStore, links trade states and stores the handle in players. The build
 * checks combine tech-level counts, locks, one-per-player rules and invention requirements;
 * mayBuildEx follows those requirements recursively and keeps a chain to detect cycles.
 */
#include "game/session/GameSession.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "game/core/LevelOfDetail.h"
#include "game/session/RecordFields.h"

#include <algorithm>
#include <vector>

namespace {

// BuildingSiteStatus is the living status that counts a building as a site. The two class
// constants are compared with UnitClass.
constexpr int32_t BuildingSiteStatus = 8;
constexpr uint8_t ClassBuilding = 2;
constexpr uint8_t ClassInvention = 4;
// The screen position of a new player: the centre of a 256 x 256 map.
constexpr uint16_t StartScreenX = 16384;
constexpr uint16_t StartScreenY = 8192;

bool isMapPlayer(PlayerId id)
{
    // Ids 4 to 11 inclusive are the eight map players.
    return id >= 4 && id <= 11;
}

// Tech levels outside 1 to 3 do not occur; a damaged one reads as the nearest.
int clampLevel(int level)
{
    return std::clamp(level, 1, 3);
}

} // namespace

bool GameSession::isPlayerActive(PlayerId id) const
{
    // While loading, every id outside 4 to 11 counts as active. Otherwise the id's bit in
    // activePlayerMask decides, and ids of 32 or more are never active. A mask of 0x30 makes ids 4
    // and 5 active.
    if (loadingFlag && !isMapPlayer(id))
        return true;
    return id < 32 && ((activePlayerMask >> id) & 1) != 0;
}

void GameSession::setMyPlayerId(PlayerId id)
{
    logPrintf("2000 .gamesession: My player ID is %d.\n", int(id));
    myPlayerId = id;
}

void GameSession::setMenuPlayerId(PlayerId id)
{
    logPrintf("2000 .gamesession: Menu player ID is %d.\n", int(id));
    menuPlayerId = id;
    // The menu player also becomes the player whose fog of war is shown.
    setFogOfWarPlayer(id);
}

RecordHandle GameSession::newPlayer(PlayerId id, int tribe, const std::string& name, bool ai, int techLevel,
                                    uint8_t colour, bool unlisted)
{
    TraceScope scope("GameSession::newPlayer");
    // Session mode 2 creates players even when they are inactive.
    if (sessionMode != 2 && !isPlayerActive(id))
        return 0;
    if (unlisted)
        ai = false;
    // A human player becomes the session's own player unless a map player already holds that role.
    // An AI player takes it only when no player is set yet.
    if (!ai) {
        if (!isMapPlayer(myPlayerId))
            setMyPlayerId(id);
    } else if (myPlayerId == NoPlayer) {
        setMyPlayerId(id);
    }
    const RecordHandle player = proxyNewPlayer(id, ai, tribe, name, colour, unlisted);
    if (!player)
        return 0;
    void* data = database->getRecordData(player);
    // Only players made through newPlayer get this flag. Resource and robber players are created
    // through proxyNewPlayer directly and do not.
    writeField(data, Fields::Players::PlayerFlags,
               uint16_t(readField(data, Fields::Players::PlayerFlags) | Fields::Players::CreatedByNewPlayer));
    setTechlevel(player, techLevel);
    return player;
}

RecordHandle GameSession::newResourcePlayer(PlayerId id, const std::string& name)
{
    TraceScope scope("GameSession::newResourcePlayer");
    // The animal player uses tribe id 401, and every other resource player uses 402.
    return proxyNewPlayer(id, false, id == AnimalPlayer ? 401 : 402, name, 0, false);
}

RecordHandle GameSession::newRobberPlayer(PlayerId id, const std::string& name)
{
    TraceScope scope("GameSession::newRobberPlayer");
    return proxyNewPlayer(id, false, 501, name, 0, false);
}

RecordHandle GameSession::proxyNewPlayer(PlayerId id, bool ai, int tribe, const std::string& name, uint32_t colour,
                                         bool unlisted)
{
    TraceScope scope("GameSession::proxyNewPlayer");
    return stubNewPlayer(id, ai, tribe, name, colour, unlisted);
}

RecordHandle GameSession::stubNewPlayer(PlayerId id, bool ai, int tribe, const std::string& name, uint32_t colour,
                                        bool unlisted)
{
    TraceScope scope("GameSession::stubNewPlayer");
    if (!bound())
        return 0;
    // The id must index players, because the handle is stored at players[id] at the end.
    if (id >= players.size()) {
        logPrintf("4000 .gamesession: No player can have the id %d.\n", int(id));
        return 0;
    }
    const void* gameData = getRecordData(database->firstRecord(tables.GameData));
    // The buffer starts zeroed, so every field not written below is 0 in the new record.
    std::vector<uint8_t> data(database->getTableDesc(tables.Players)->dataSize, 0);
    writeText(data.data(), Fields::Players::Name, name);
    uint16_t flags = 0;
    if (ai)
        flags |= Fields::Players::AiPlayer;
    if (unlisted)
        flags |= Fields::Players::Unlisted;
    writeField(data.data(), Fields::Players::PlayerFlags, flags);
    writeField(data.data(), Fields::Players::StartX, StartScreenX);
    writeField(data.data(), Fields::Players::StartY, StartScreenY);
    writeField(data.data(), Fields::Players::PlayerId, id);
    writeField(data.data(), Fields::Players::GodsMood, readField(gameData, Fields::GameData::InitialGodsMood));
    writeField(data.data(), Fields::Players::Colour, uint8_t(colour));
    writeField(data.data(), Fields::Players::Reputation, readField(gameData, Fields::GameData::DefaultReputation));

    // The second argument is true only for a map player that is not active.
    mapStore.initPlayer(id, !isPlayerActive(id) && isMapPlayer(id));
    if (isMapPlayer(id) && !unlisted) {
        playerIds.push_back(id);
        // For example, tribe 101 with colour 3 gives 8 + 3 - 8 = 3, and tribe 301 with colour 7
        // gives 23. Slots outside 0 to 23 fall back to 0.
        const int slot = (tribe / 100) * 8 + int(uint8_t(colour)) - 8;
        mapStore.setPlayerAnimIndex(id, slot < 0 || slot > 23 ? 0 : slot);
    }

    const RecordHandle player = database->newRecord(tables.Players);
    database->setRecordData(player, data.data());
    logPrintf("Neuer Spieler %d, Tribe %d, PlayerID %d\n", int(id), tribe, int(player));
    // Tribe 0 links no tribe. Otherwise the first tribe with a matching TribeId is linked.
    if (tribe != 0) {
        for (RecordHandle t = database->firstRecord(tables.Tribes); t; t = database->nextRecord(tables.Tribes, t))
            if (readField(getRecordData(t), Fields::Tribes::TribeId) == uint32_t(tribe)) {
                database->link(relations.player2tribe, player, t);
                break;
            }
    }
    // Each other map or resource player gets two trade state records with this player, one for
    // each direction. All their States are set to 1. A map player added after two map players and
    // a resource player creates six records.
    if (isMapPlayer(id)) {
        std::vector<uint8_t> states(database->getTableDesc(tables.TradeStates)->dataSize, 0);
        fillChars(states.data(), Fields::TradeStates::States, 1);
        for (RecordHandle other = database->firstRecord(tables.Players); other;
             other = database->nextRecord(tables.Players, other)) {
            const PlayerId otherId = getPlayerId(other);
            if (other == player || !(isMapPlayer(otherId) || otherId == ResourcePlayer))
                continue;
            for (auto [from, to] : {std::pair{player, other}, std::pair{other, player}}) {
                const RecordHandle state = database->newRecord(tables.TradeStates);
                database->setRecordData(state, states.data());
                database->link(relations.player2tradeState, from, state);
                database->link(relations.tPlayer2tradeState, to, state);
            }
        }
    }
    players[id] = player;
    return player;
}

uint32_t GameSession::typeOfProperties(RecordHandle properties) const
{
    // The type comes from the unit type record that owns these properties.
    return readField(getRecordData(database->getParent(properties, relations.unitType2property)),
                     Fields::UnitTypes::Type);
}

bool GameSession::playerOwns(RecordHandle player, RecordHandle properties) const
{
    // True if any unit made from these properties belongs to the player.
    for (RecordHandle unit : database->children(properties, relations.Property2Unit))
        if (database->getParent(unit, relations.Player2Unit) == player)
            return true;
    return false;
}

std::vector<RecordHandle> GameSession::inventionRequirements(RecordHandle properties) const
{
    std::vector<RecordHandle> inventions;
    for (RecordHandle req : database->children(properties, relations.who2requirements)) {
        const RecordHandle required = database->getParent(req, relations.what2requirements);
        // Only requirements that point to an invention are kept. Any other requirement is ignored
        // by the build checks.
        if (required && readField(getRecordData(required), Fields::UnitProperties::UnitClass) == ClassInvention)
            inventions.push_back(required);
    }
    return inventions;
}

bool GameSession::checkTechlevelLimits(RecordHandle player, RecordHandle properties) const
{
    TraceScope scope("GameSession::checkTechlevelLimits");
    if (!bound())
        return false;
    // A missing player or properties record passes, and so does an AI player. Only an unbound
    // session fails.
    if (!player || !properties)
        return true;
    const void* playerData = getRecordData(player);
    if (readField(playerData, Fields::Players::PlayerFlags) & Fields::Players::AiPlayer)
        return true;
    const void* props = getRecordData(properties);
    // The clamped level from 1 to 3 picks one of the three building limits.
    const int level = clampLevel(getTechlevel(player));
    if (readField(props, Fields::UnitProperties::UnitClass) == ClassBuilding) {
        static constexpr const RecordField<int32_t>* limits[] = {&Fields::GameData::BuildingLimit1,
                                                                 &Fields::GameData::BuildingLimit2,
                                                                 &Fields::GameData::BuildingLimit3};
        const void* gameData = getRecordData(database->firstRecord(tables.GameData));
        // A count already equal to the limit refuses the next building.
        if (int32_t(readField(playerData, Fields::Players::BuildingCount))
            >= readField(gameData, *limits[level - 1]))
            return false;
    }
    const uint16_t typeId = readField(props, Fields::UnitProperties::TypeId);
    for (RecordHandle lock : database->children(player, relations.player2lockedUnits))
        if (readField(getRecordData(lock), Fields::LockedUnits::TypeId) == typeId)
            return false;
    // For one-per-player units, ownership alone decides. The count limits below are skipped.
    if (readField(props, Fields::UnitProperties::OnePerPlayer) & Fields::UnitProperties::OnePerPlayerBit)
        return !playerOwns(player, properties);
    const uint32_t type = typeOfProperties(properties);
    if (type == types::Guard || type == types::OpenBuilding) {
        int sites = 0, others = 0;
        // Sites and finished units both count toward the limit. At level 1, with 8 guards already
        // present, a ninth guard is refused.
        if (countUnitsOfType(sites, others, type, player) >= howMuchMayBuild(type, level))
            return false;
    }
    return true;
}

bool GameSession::mayPlayerBuild(RecordHandle player, RecordHandle properties, bool checkLimits) const
{
    TraceScope scope("GameSession::mayPlayerBuild");
    if (!bound())
        return false;
    // Only the player's direct invention requirements are checked here, one level deep.
    if (checkLimits && !checkTechlevelLimits(player, properties))
        return false;
    for (RecordHandle required : inventionRequirements(properties))
        if (!playerOwns(player, required))
            return false;
    return true;
}

bool GameSession::mayPlayerBuild(RecordHandle player, uint16_t type, bool checkLimits) const
{
    TraceScope scope("GameSession::mayPlayerBuild");
    if (!bound())
        return false;
    // The player's own party is tried first, then party 0.
    RecordHandle properties = getPropsIDFromType(type, getPartyTypeOfPlayer(player), 0);
    if (!properties)
        properties = getPropsIDFromType(type, 0, 0);
    return mayPlayerBuild(player, properties, checkLimits);
}

bool GameSession::mayPlayerBuildEx(RecordHandle player, RecordHandle properties) const
{
    TraceScope scope("GameSession::mayPlayerBuildEx");
    if (!bound())
        return false;
    std::vector<RecordHandle> chain;
    return mayBuildEx(player, properties, chain);
}

bool GameSession::mayBuildEx(RecordHandle player, RecordHandle properties, std::vector<RecordHandle>& chain) const
{
    // If properties are already in the chain, the requirements have looped back on themselves.
    if (std::find(chain.begin(), chain.end(), properties) != chain.end()) {
        logPrintf("4000 .gamesession: The requirements of the game data form a cycle at %s.\n",
                  readText(getRecordData(properties), Fields::UnitProperties::Name).c_str());
        return false;
    }
    if (!checkTechlevelLimits(player, properties))
        return false;
    chain.push_back(properties);
    for (RecordHandle required : inventionRequirements(properties))
        if (!playerOwns(player, required) || !mayBuildEx(player, required, chain))
            return false;
    // After a failure the chain is not popped, but every caller then returns false at once.
    chain.pop_back();
    return true;
}

int GameSession::howMuchMayBuild(uint32_t type, int techLevel)
{
    struct Limit {
        uint32_t type;
        int perLevel[3];
    };
    // Each row lists the limits for tech levels 1, 2 and 3. Monument at level 1 gives 0. A type
    // not listed returns -1.
    static constexpr Limit limits[] = {{types::Guard, {8, 16, 32}},
                                       {78, {50, 50, 50}},
                                       {types::Monument, {0, 2, 4}},
                                       {types::RampartJunction, {6, 10, 15}}};
    for (const Limit& limit : limits)
        if (limit.type == type)
            return limit.perLevel[clampLevel(techLevel) - 1];
    return -1;
}

// Matching units are appended to out. The return value counts only those appended, not the size of
// out.
int GameSession::getUnitsOfPlayerAndType(std::list<uint32_t>& out, RecordHandle player, RecordHandle properties) const
{
    TraceScope scope("GameSession::getUnitsOfPlayerAndType");
    int count = 0;
    if (!bound() || !properties)
        return count;
    for (RecordHandle unit : database->children(properties, relations.Property2Unit))
        if (database->getParent(unit, relations.Player2Unit) == player) {
            out.push_back(unit);
            ++count;
        }
    return count;
}

int GameSession::getUnitsOfPlayerAndUnitType(std::list<uint32_t>& out, RecordHandle player, uint32_t type) const
{
    TraceScope scope("GameSession::getUnitsOfPlayerAndUnitType");
    std::list<uint32_t> properties;
    getPropsFromTypeForPlayer(properties, type, player);
    int count = 0;
    for (uint32_t p : properties)
        count += getUnitsOfPlayerAndType(out, player, p);
    return count;
}

int GameSession::getUnitCount(int& buildingSites, int& others, RecordHandle properties, RecordHandle player) const
{
    TraceScope scope("GameSession::getUnitCount");
    buildingSites = 0;
    others = 0;
    if (!bound() || !properties)
        return 0;
    const bool building =
        readField(getRecordData(properties), Fields::UnitProperties::UnitClass) == ClassBuilding;
    for (RecordHandle unit : database->children(properties, relations.Property2Unit)) {
        if (database->getParent(unit, relations.Player2Unit) != player)
            continue;
        // Only buildings can count as sites. Every other unit, and every building past the site
        // status, counts under others.
        if (building && isUnitOnLivingStatus(unit, BuildingSiteStatus))
            ++buildingSites;
        else
            ++others;
    }
    return buildingSites + others;
}

int GameSession::countUnitsOfType(int& buildingSites, int& others, uint32_t type, RecordHandle player) const
{
    TraceScope scope("GameSession::countUnitsOfType");
    buildingSites = 0;
    others = 0;
    std::list<uint32_t> properties;
    getPropsFromTypeForPlayer(properties, type, player);
    int total = 0;
    // The counts add up over every properties record of the type that the player can use.
    for (uint32_t p : properties) {
        int sites = 0, rest = 0;
        total += getUnitCount(sites, rest, p, player);
        buildingSites += sites;
        others += rest;
    }
    return total;
}
