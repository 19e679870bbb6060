// Inventions and technology levels. An invention a player has made is a unit
// of the invention's properties record owned by the player; the levels 2 and
// 3 are the inventions of the marker types 155 and 156.
#include "game/session/GameSession.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "game/core/CommandMap.h"
#include "game/core/TextVariables.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {


// The looks a player's buildings take at the levels 2 and 3; 0 keeps the look.
struct VisualRow {
    // Type number of the building whose existing units get a new look.
    uint16_t base;
    // Index 0 holds the look for level 2 and index 1 the look for level 3; makeTechlevelVisual
    // reads it at level - 2.
    uint16_t byLevel[2];
};
// The palace changes at both levels, the monument only at level 3, so at level 2 monuments keep
// their look.
constexpr VisualRow techLevelVisualTable[] = {
    {types::Palace, {types::PalaceLevelTwo, types::PalaceLevelThree}}, {types::Monument, {0, types::MonumentLevelThree}}};

} // namespace

// Raises the player to level 2 or 3 by inventing that level's marker record for the player's party
// type; invent also invents everything the marker requires. Any other level, or a player without a
// party, is ignored.
void GameSession::setTechlevel(RecordHandle player, int level)
{
    TraceScope scope("GameSession::setTechlevel");
    if (!bound() || !player || (level != 2 && level != 3))
        return;
    const RecordHandle party = getPlayersParty(player);
    if (!party)
        return;
    const uint32_t partyType = readField(getRecordData(party), Fields::Parties::PartyType);
    const RecordHandle marker =
        getPropsIDFromType(level == 2 ? types::LevelTwo : types::LevelThree, partyType, 0);
    if (!marker) {
        // With no marker for this party type, the player gets a log line and nothing is invented.
        logPrintf("4000 .gamesession: Party type %u has no marker of tech level %d.\n", partyType, level);
        return;
    }
    invent(player, marker);
}

void GameSession::invent(RecordHandle player, RecordHandle properties)
{
    TraceScope scope("GameSession::invent");
    if (!bound() || !player || !properties)
        return;
    // Starts empty; inventChain keeps only the records on the current path in it.
    std::vector<RecordHandle> chain;
    inventChain(player, properties, chain);
}

// Depth first: the record is invented, then each record it requires is invented the same way.
// Because chain holds only the current path, one record reached by two branches is not a cycle. A
// record that needs itself, directly or through others, is logged and not followed.
void GameSession::inventChain(RecordHandle player, RecordHandle properties, std::vector<RecordHandle>& chain)
{
    if (std::find(chain.begin(), chain.end(), properties) != chain.end()) {
        logPrintf("4000 .gamesession: The requirements of the game data form a cycle at %s.\n",
                  readText(getRecordData(properties), Fields::UnitProperties::Name).c_str());
        return;
    }
    int sites = 0, others = 0;
    // A unit at (0, 0) is made only when getUnitCount answers 0 for this player and record.
    // Inventing the same record again, or reaching it by a second branch, makes no second unit.
    if (getUnitCount(sites, others, properties, player) == 0)
        newUnit(getPlayerId(player), properties, Point<int>{0, 0}, 0, 0);
    // Pushed before the requirements are followed and popped after, so chain matches the recursion
    // depth.
    chain.push_back(properties);
    for (RecordHandle req : database->children(properties, relations.who2requirements))
        if (const RecordHandle required = database->getParent(req, relations.what2requirements))
            inventChain(player, required, chain);
    chain.pop_back();
}

// The level a record needs: 2 or 3 when one of its direct requirements is that level's marker for
// the record's own party type, otherwise 1. Requirements of requirements are not followed, and the
// first marker met decides.
int GameSession::getTechlevelFromInventions(RecordHandle properties) const
{
    if (!bound() || !properties)
        return 1;
    const uint32_t partyType = readField(getRecordData(properties), Fields::UnitProperties::PartyType);
    const RecordHandle level2 = getPropsIDFromType(types::LevelTwo, partyType, 0);
    const RecordHandle level3 = getPropsIDFromType(types::LevelThree, partyType, 0);
    for (RecordHandle req : database->children(properties, relations.who2requirements)) {
        const RecordHandle required = database->getParent(req, relations.what2requirements);
        // A missing marker is 0; this skip means a missing marker never matches.
        if (!required)
            continue;
        if (required == level2)
            return 2;
        if (required == level3)
            return 3;
    }
    return 1;
}

// Appends the owned records to out and returns the size of out. That size also counts anything out
// already held.
int GameSession::getInventions(std::vector<RecordHandle>& out, RecordHandle player, uint32_t type) const
{
    TraceScope scope("GameSession::getInventions");
    std::list<uint32_t> records;
    if (bound() && player)
        getPropsFromTypeForPlayer(records, type, player);
    for (RecordHandle record : records)
        if (playerOwns(player, record))
            out.push_back(record);
    return int(out.size());
}

// The first record, in lookup order, that the player does not own yet but may build. Returns 0
// when no such record exists.
RecordHandle GameSession::getNextInvention(RecordHandle player, uint32_t type) const
{
    TraceScope scope("GameSession::getNextInvention");
    std::list<uint32_t> records;
    if (!bound() || !player)
        return 0;
    getPropsFromTypeForPlayer(records, type, player);
    for (RecordHandle record : records)
        if (!playerOwns(player, record) && mayPlayerBuildEx(player, record))
            return record;
    return 0;
}

// Runs the game data's condition text for the next level as a command. The player's id is set as
// %PLAYER% before the text is expanded, and only an output of exactly "1" allows the upgrade.
// Level 3 has no next level.
bool GameSession::mayPlayerUpgradeTechLevel(RecordHandle player)
{
    TraceScope scope("GameSession::mayPlayerUpgradeTechLevel");
    if (!bound() || !player)
        return false;
    const int level = getTechlevel(player);
    if (level >= 3)
        return false;
    const void* gameData = getRecordData(database->firstRecord(tables.GameData));
    std::string condition = readText(
        gameData, level == 1 ? Fields::GameData::TechLevel2Condition : Fields::GameData::TechLevel3Condition);
    setTextVariable("%PLAYER%", std::to_string(getPlayerId(player)));
    expandTextVariables(condition);
    return executeCommand(condition) == "1";
}

// Goes through the type's records in order and returns the first one the party owns. The type's
// first record is also returned when it has no owner.
RecordHandle GameSession::propsOfTypeForParty(RecordHandle unitType, RecordHandle party) const
{
    // A first record of no party serves every party.
    bool first = true;
    for (RecordHandle p : database->children(unitType, relations.unitType2property)) {
        const RecordHandle owner = database->getParent(p, relations.Party2Property);
        // Example: with records ordered (no party, party A), party A gets the party-less first
        // record, because it matches before A's own record is reached.
        if ((first && !owner) || owner == party)
            return p;
        first = false;
    }
    return 0;
}

// Gives existing units of each table base type the look of the player's current level and returns
// that level. Every unit of the party's base record is changed, not only this player's. Level 1
// changes nothing.
int GameSession::makeTechlevelVisual(RecordHandle player)
{
    TraceScope scope("GameSession::makeTechlevelVisual");
    const int level = getTechlevel(player);
    if (level == 1 || !bound())
        return level;
    const RecordHandle party = getPlayersParty(player);
    for (const VisualRow& row : techLevelVisualTable) {
        // getTechlevel answers 1 to 3, and level 1 has already returned, so the index is 0 or 1.
        const uint16_t replacement = row.byLevel[level - 2];
        if (replacement == 0)
            continue;
        const RecordHandle base = propsOfTypeForParty(findUnitType(row.base), party);
        const RecordHandle look = propsOfTypeForParty(findUnitType(replacement), party);
        // Skipped when the party has no record of the base type or of the new look.
        if (!base || !look)
            continue;
        const int32_t typeId = readField(getRecordData(look), Fields::UnitProperties::TypeId);
        // Collected first: a unit that is not a building moves to the new
        // record and would leave the list being walked.
        std::vector<ObjectId> units;
        for (RecordHandle unit : database->children(base, relations.Property2Unit))
            units.push_back(getUnitsObjectId(unit));
        for (ObjectId id : units)
            modifyUnit(id, UpgradeUnit, typeId);
    }
    return level;
}
