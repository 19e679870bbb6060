/*
 * Answers the mission-goal console commands by reading the current session's database. Every
 * command goes through goalCommand, which fetches the session, opens a trace scope named after the
 * command and hands the body a GoalArguments view. That view turns the argument texts into numbers
 * and into player, unit and properties handles, reading a missing or empty argument as 0. The
 * bodies combine small helpers that follow the player-unit, property-unit and type-property
 * relations and read single record fields. Answers are decimal counts, truth texts or diplomacy
 * words, and many commands answer falseText when a needed player or record is missing.
 */
#include "game/console/GoalCommands.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "game/console/Operators.h"
#include "game/core/CommandMap.h"
#include "game/session/GameSession.h"
#include "game/state/InGameState.h"

#include <cmath>
#include <list>

namespace {

// The player that allEnemiesKilled fetches as the one to compare against.
constexpr PlayerId FirstRegularPlayer = 4;
// Map distance within which a unit counts as at its target; distanceOf is compared with it
// inclusively.
constexpr int TargetRadius = 5;
// Values of getDiplomaticRelation that campDiplomaticState names; any other value reads as war.
constexpr int32_t DiplomacyAlliance = 1;
constexpr int32_t DiplomacyPeace = 2;

// Selection flags of the range search around a target.
constexpr uint32_t SelectCharacters = 0x1;
constexpr uint32_t SelectBuildings = 0x2;
constexpr uint32_t SelectAtWar = 0x20;
constexpr uint32_t SelectAtPeace = 0x40;
// campIsSomeoneAtTarget passes all five together: 0x1|0x2|0x20|0x40|0x80 = 0xE3.
constexpr uint32_t SelectOwn = 0x80;

std::string count(int64_t n) { return std::to_string(n); }
const std::string& truth(bool value) { return value ? trueText : falseText; }

// The arguments of one call as the goal commands read them. A missing
// argument reads as the empty text: no player, no unit, no name, number 0.
class GoalArguments {
public:
    GoalArguments(GameSession& session, const std::vector<std::string>& arguments)
        : session(session), arguments(arguments)
    {
    }

    const std::string* text(size_t index) const
    {
        // An empty argument counts as missing, so "" and an absent argument both give nullptr.
        return index < arguments.size() && !arguments[index].empty() ? &arguments[index] : nullptr;
    }
    int32_t number(size_t index) const
    {
        const std::string* t = text(index);
        // The text is converted by readCommandInt, and a missing argument is 0.
        return t ? readCommandInt(*t) : 0;
    }
    RecordHandle player(size_t index) const
    {
        // Only the low byte of the number picks the player, so "260" gives 260 & 0xff = 4. A
        // missing argument gives handle 0 without calling getPlayer.
        return text(index) ? session.getPlayer(PlayerId(number(index) & 0xff)) : 0;
    }
    // The properties record of the name; a name that does not fit the name field names none.
    RecordHandle properties(size_t index) const
    {
        const std::string* t = text(index);
        return t ? session.findByNameIndex(t->c_str()) : 0;
    }
    // The unit whose map object bears the id; objects whose record is no unit name none.
    RecordHandle unit(size_t index) const
    {
        // The database is needed because isUnit reads its page table; without it, or without an
        // argument, there is no unit.
        if (!text(index) || !session.database)
            return 0;
        const ObjectEntry* entry = session.mapStore.getObject(ObjectId(number(index)));
        // A missing object and an object whose record is not in the units table both give 0.
        return entry && isUnit(entry->recordHandle) ? entry->recordHandle : 0;
    }

private:
    bool isUnit(RecordHandle record) const
    {
        const DataBase& database = *session.database;
        // The bits from 20 up select the database page, so 0x00300005 is on page 3. The page count
        // is checked before getPage, and handle 0 is never a unit.
        const uint32_t page = record >> 20;
        return record && page < database.getPageCount() && database.getPage(page).table == session.tables.Units;
    }

    GameSession& session;
    const std::vector<std::string>& arguments;
};

// Runs body on the current session under the command's trace name; no session, no answer.
template <typename Body>
std::string goalCommand(const char* name, std::vector<std::string>& arguments, Body&& body)
{
    // Without a session the command answers the empty text and opens no trace scope.
    GameSession* session = currentGameSession();
    if (!session)
        return std::string();
    // The scope lives until the body's answer has been returned.
    TraceScope scope(name);
    return body(*session, GoalArguments(*session, arguments));
}

RecordHandle propertiesOf(GameSession& s, RecordHandle unit)
{
    // Follows Property2Unit from the unit up to its properties record; gives 0 for a null unit or
    // when there is no database.
    return unit && s.database ? s.database->getParent(unit, s.relations.Property2Unit) : 0;
}

uint8_t categoryOf(GameSession& s, RecordHandle properties)
{
    return readField(s.getRecordData(properties), Fields::UnitProperties::UnitClass);
}

// The type record of a properties record; 0 where the data gives it none.
RecordHandle unitTypeOf(GameSession& s, RecordHandle properties)
{
    return properties && s.database ? s.database->getParent(properties, s.relations.unitType2property) : 0;
}

uint16_t typeCodeOf(GameSession& s, RecordHandle unitType)
{
    return readField(s.getRecordData(unitType), Fields::UnitTypes::Type);
}

bool ownedBy(GameSession& s, RecordHandle unit, RecordHandle player)
{
    // Precondition: s.database is set.
    return s.database->getParent(unit, s.relations.Player2Unit) == player;
}

// Calls visit for each unit of the player, in the player's relation order.
template <typename Visit>
void forEachUnitOf(GameSession& s, RecordHandle player, Visit&& visit)
{
    // With no player or no database there are no visits, and the caller's tally keeps its start
    // value.
    if (!player || !s.database)
        return;
    for (RecordHandle unit : s.database->children(player, s.relations.Player2Unit))
        visit(unit);
}

// The player's units of one properties record, building sites of buildings left out.
int finishedUnits(GameSession& s, RecordHandle properties, RecordHandle player)
{
    int sites = 0, finished = 0;
    // With no player, getUnitCount is not called and the count is 0.
    if (player)
        s.getUnitCount(sites, finished, properties, player);
    return finished;
}

int unitsOfType(GameSession& s, uint32_t type, RecordHandle player)
{
    int sites = 0, finished = 0;
    // Answers countUnitsOfType's return value; the sites and finished counts it fills are dropped.
    return s.countUnitsOfType(sites, finished, type, player);
}

int distanceOf(const Point<int>& a, const Point<int>& b)
{
    // The squares are taken in double so large coordinates cannot overflow int, and the root is
    // truncated: dx 3, dy 4 gives 5, and dx 4, dy 4 gives 5.65, which is also 5.
    const double dx = double(a.x) - double(b.x);
    const double dy = double(a.y) - double(b.y);
    return int(std::sqrt(dx * dx + dy * dy));
}

std::string countMotivation(GameSession& s, const GoalArguments& a, bool above)
{
    const RecordHandle player = a.player(0);
    const int32_t threshold = a.number(1);
    if (!player)
        return falseText;
    std::list<uint32_t> settlers;
    // Only the player's Civilians are counted; the arguments are the player and the threshold.
    s.getUnitsOfPlayerAndUnitType(settlers, player, supertypes::Civilians);
    int n = 0;
    for (RecordHandle unit : settlers) {
        const int satisfaction = s.getUnitsSatisfaction(unit);
        // The comparison is strict both ways, so with threshold 50 a unit at exactly 50 counts
        // neither above nor below.
        n += above ? satisfaction > threshold : satisfaction < threshold;
    }
    return count(n);
}

} // namespace

std::string campCountEmployers(std::vector<std::string>& arguments)
{
    return goalCommand("campCountEmployers", arguments, [](GameSession& s, const GoalArguments& a) {
        // Argument 0 is the player and argument 1 the properties name; only finished units count,
        // not building sites.
        return count(finishedUnits(s, a.properties(1), a.player(0)));
    });
}

std::string campCountResources(std::vector<std::string>& arguments)
{
    return goalCommand("campCountResources", arguments, [](GameSession& s, const GoalArguments& a) {
        const RecordHandle player = a.player(0);
        const RecordHandle resource = a.properties(1);
        // A missing player or resource answers falseText, not a count.
        if (!player || !resource)
            return falseText;
        std::list<uint32_t> stores;
        // The resource is summed over the player's finished store buildings: first the properties
        // records of the store type, then their units, then each unit's amount, added into a
        // 64-bit sum.
        s.getPropsFromTypeForPlayer(stores, supertypes::StoreType, player);
        std::list<uint32_t> units;
        for (RecordHandle store : stores)
            s.getUnitsOfPlayerAndTypeNoBuildingSites(units, player, store);
        int64_t sum = 0;
        for (RecordHandle unit : units)
            sum += s.getResourceAmount(unit, resource);
        return count(sum);
    });
}

std::string campCountUnitsOfType(std::vector<std::string>& arguments)
{
    return goalCommand("campCountUnitsOfType", arguments, [](GameSession& s, const GoalArguments& a) {
        const RecordHandle player = a.player(0);
        const RecordHandle properties = a.properties(1);
        if (!player || !properties)
            return falseText;
        int n = finishedUnits(s, properties, player);
        const RecordHandle unitType = unitTypeOf(s, properties);
        // The type is looked up again by its type code; a properties record without a type record
        // skips the worker case.
        const RecordHandle indexed = unitType ? s.findUnitType(typeCodeOf(s, unitType)) : 0;
        // For worker types the player's apprentices count too. The apprentice properties record
        // depends on the player's party type, and each of its units that the player owns adds one.
        if (indexed && s.isTypeOfType(indexed, supertypes::Workers)) {
            const RecordHandle apprentice = s.getPropsIDFromType(types::Apprentice, s.getPartyTypeOfPlayer(player), 0);
            for (RecordHandle unit : s.database->children(apprentice, s.relations.Property2Unit))
                n += ownedBy(s, unit, player);
        }
        return count(n);
    });
}

std::string campCountUnitsOfClass(std::vector<std::string>& arguments)
{
    return goalCommand("campCountUnitsOfClass", arguments, [](GameSession& s, const GoalArguments& a) {
        const RecordHandle player = a.player(0);
        if (!player)
            return falseText;
        int sites = 0, finished = 0;
        // Argument 1 is read as a number and passed as the type code; the answer is the finished
        // count only.
        s.countUnitsOfType(sites, finished, uint32_t(a.number(1)), player);
        return count(finished);
    });
}

std::string campCountBuildings(std::vector<std::string>& arguments)
{
    return goalCommand("campCountBuildings", arguments, [](GameSession& s, const GoalArguments& a) {
        // Read straight from the player's record, not counted from units.
        return count(readField(s.getRecordData(a.player(0)), Fields::Players::CompletedBuildingCount));
    });
}

std::string campCountCharacters(std::vector<std::string>& arguments)
{
    return goalCommand("campCountCharacters", arguments, [](GameSession& s, const GoalArguments& a) {
        return count(readField(s.getRecordData(a.player(0)), Fields::Players::CharacterCount));
    });
}

std::string campIsUnitAtTarget(std::vector<std::string>& arguments)
{
    return goalCommand("campIsUnitAtTarget", arguments, [](GameSession& s, const GoalArguments& a) {
        Point<int> from, to;
        s.getUnitsPosition(from, a.unit(0));
        s.getUnitsPosition(to, a.unit(1));
        // The two units' positions are compared, so a distance of 5 and a truncated 5.65 are both
        // at the target.
        return truth(distanceOf(from, to) <= TargetRadius);
    });
}

std::string campIsSomeoneAtTarget(std::vector<std::string>& arguments)
{
    return goalCommand("campIsSomeoneAtTarget", arguments, [](GameSession& s, const GoalArguments& a) {
        const RecordHandle player = a.player(0);
        Point<int> target;
        s.getUnitsPosition(target, a.unit(1));
        std::list<RecordHandle> found;
        // Searches around argument 1's unit for argument 0's player with every selection flag, and
        // answers true when the search finds anything.
        s.getUnitsInRange(found, target, TargetRadius, player,
                          SelectOwn | SelectAtPeace | SelectAtWar | SelectBuildings | SelectCharacters);
        return truth(!found.empty());
    });
}

std::string campDiplomaticState(std::vector<std::string>& arguments)
{
    return goalCommand("campDiplomaticState", arguments, [](GameSession& s, const GoalArguments& a) -> std::string {
        const RecordHandle first = a.player(0);
        const RecordHandle second = a.player(1);
        // A missing player on either side answers "war", as does any relation value other than 1
        // or 2.
        if (!first || !second)
            return "war";
        switch (s.getDiplomaticRelation(first, second)) {
        case DiplomacyAlliance:
            return "alliance";
        case DiplomacyPeace:
            return "peace";
        default:
            return "war";
        }
    });
}

std::string campWasUnitDestroyed(std::vector<std::string>& arguments)
{
    // True whenever unit(0) gives 0: an id that names no object, an object that is not a unit, a
    // missing argument or no database.
    return goalCommand("campWasUnitDestroyed", arguments,
                       [](GameSession&, const GoalArguments& a) { return truth(a.unit(0) == 0); });
}

std::string campReachedTechlevel(std::vector<std::string>& arguments)
{
    return goalCommand("campReachedTechlevel", arguments, [](GameSession& s, const GoalArguments& a) {
        const RecordHandle player = a.player(0);
        return player ? count(s.getTechlevel(player)) : falseText;
    });
}

std::string campDestroyOpponent(std::vector<std::string>& arguments)
{
    return goalCommand("campDestroyOpponent", arguments, [](GameSession& s, const GoalArguments& a) {
        const RecordHandle player = a.player(0);
        // A missing player counts as destroyed, as does a player without a palace.
        return truth(!player || !s.getPlayersPalace(player));
    });
}

std::string campKillAllUnitsOfType(std::vector<std::string>& arguments)
{
    return goalCommand("campKillAllUnitsOfType", arguments, [](GameSession& s, const GoalArguments& a) {
        const RecordHandle player = a.player(0);
        const RecordHandle unitType = unitTypeOf(s, a.properties(1));
        // A misspelt or damaged type is never a goal reached.
        if (!player || !unitType)
            return falseText;
        return truth(unitsOfType(s, typeCodeOf(s, unitType), player) == 0);
    });
}

std::string campDestroyRobberFortress(std::vector<std::string>& arguments)
{
    return goalCommand("campDestroyRobberFortress", arguments, [](GameSession& s, const GoalArguments&) {
        // A game with no robber player counts the fortress as destroyed.
        const RecordHandle robbers = s.getPlayer(RobberPlayer);
        return truth(!robbers || unitsOfType(s, types::RobberFort, robbers) == 0);
    });
}

std::string allEnemiesKilled(std::vector<std::string>& arguments)
{
    return goalCommand("allEnemiesKilled", arguments, [](GameSession& s, const GoalArguments& a) {
        // Holds only when exactly one player id is left; then it is true when argument 0's low
        // byte equals the id of the player fetched for id 4.
        if (s.playerIds.size() != 1)
            return falseText;
        const PlayerId asked = PlayerId(a.number(0) & 0xff);
        return truth(asked == s.getPlayerId(s.getPlayer(FirstRegularPlayer)));
    });
}

std::string campHasInvented(std::vector<std::string>& arguments)
{
    return goalCommand("campHasInvented", arguments, [](GameSession& s, const GoalArguments& a) {
        const RecordHandle player = a.player(0);
        const std::string* name = a.text(1);
        // The name is logged before the lookup, as the empty text when it is missing.
        logPrintf("unit type: %s\n", name ? name->c_str() : "");
        const RecordHandle invention = a.properties(1);
        bool made = false;
        forEachUnitOf(s, player, [&](RecordHandle unit) {
            const RecordHandle properties = propertiesOf(s, unit);
            // Once a unit matches, made stays true. A unit matches only when its properties are
            // the named record, that record exists and its class is Invention.
            made = made || (properties == invention && invention &&
                            categoryOf(s, properties) == Fields::UnitClasses::Invention);
        });
        return truth(made);
    });
}

std::string campCountCharactersTotal(std::vector<std::string>& arguments)
{
    return goalCommand("campCountCharactersTotal", arguments, [](GameSession& s, const GoalArguments& a) {
        int n = 0;
        forEachUnitOf(s, a.player(0), [&](RecordHandle unit) {
            // Each unit whose properties record has class Person adds one.
            n += categoryOf(s, propertiesOf(s, unit)) == Fields::UnitClasses::Person;
        });
        return count(n);
    });
}

std::string campCountUnitsUnderMotivation(std::vector<std::string>& arguments)
{
    return goalCommand("campCountUnitsUnderMotivation", arguments,
                       [](GameSession& s, const GoalArguments& a) { return countMotivation(s, a, false); });
}

std::string campCountUnitsAboveMotivation(std::vector<std::string>& arguments)
{
    return goalCommand("campCountUnitsAboveMotivation", arguments,
                       [](GameSession& s, const GoalArguments& a) { return countMotivation(s, a, true); });
}

std::string campReachedDay(std::vector<std::string>& arguments)
{
    return goalCommand("campReachedDay", arguments, [](GameSession& s, const GoalArguments&) {
        // Without a game clock the day is 0.
        return count(s.gameClock ? getGameDay(s.gameClock->getTime()) : 0);
    });
}

std::string campReachedDayX(std::vector<std::string>& arguments)
{
    return goalCommand("campReachedDayX", arguments, [](GameSession& s, const GoalArguments& a) {
        const int32_t day = s.gameClock ? getGameDay(s.gameClock->getTime()) : 0;
        // A missing day argument reads as 0.
        return truth(day >= a.number(0));
    });
}

std::string campCountFamilies(std::vector<std::string>& arguments)
{
    return goalCommand("campCountFamilies", arguments, [](GameSession& s, const GoalArguments& a) {
        const RecordHandle player = a.player(0);
        int n = 0;
        if (!s.database)
            return count(n);
        DataBase& db = *s.database;
        // Walks every record of the families table; a family belongs to the owner of its first
        // unit, found through family2unit and then Player2Unit.
        for (RecordHandle family = db.firstRecord(s.tables.Families); family;
             family = db.nextRecord(s.tables.Families, family)) {
            const RecordHandle first = db.firstChild(family, s.relations.family2unit);
            const RecordHandle owner = first ? db.getParent(first, s.relations.Player2Unit) : 0;
            // A family without units has owner 0, so it counts only when the player is 0 as well.
            n += owner == player;
        }
        return count(n);
    });
}

std::string campCountInventedOfTL(std::vector<std::string>& arguments)
{
    return goalCommand("campCountInventedOfTL", arguments, [](GameSession& s, const GoalArguments& a) {
        const int32_t level = a.number(1);
        int n = 0;
        forEachUnitOf(s, a.player(0), [&](RecordHandle unit) {
            const RecordHandle properties = propertiesOf(s, unit);
            // Counts the player's units of class Invention whose tech level from
            // getTechlevelFromInventions equals argument 1.
            n += categoryOf(s, properties) == Fields::UnitClasses::Invention &&
                 s.getTechlevelFromInventions(properties) == level;
        });
        return count(n);
    });
}

std::string campDonated(std::vector<std::string>& arguments)
{
    return goalCommand("campDonated", arguments, [](GameSession& s, const GoalArguments& a) {
        const RecordHandle player = a.player(0);
        const RecordHandle unitType = unitTypeOf(s, a.properties(1));
        if (!player || !unitType)
            return falseText;
        // Without the players table description no bound can be checked, so the answer is
        // falseText.
        const TABLE_DESC* players = s.database->getTableDesc(s.tables.Players);
        // Donation counts are 16-bit and laid out by type code, so type code 7 reads at
        // DonationCountsOffset + 14. The test below refuses any offset whose two bytes would pass
        // the end of the players record.
        const uint32_t offset = Fields::Players::DonationCountsOffset + 2u * typeCodeOf(s, unitType);
        if (!players || offset + sizeof(uint16_t) > players->dataSize)
            return falseText;
        return count(readField(s.getRecordData(player), recordField<uint16_t>("Players", "DonationCounts", offset)));
    });
}
