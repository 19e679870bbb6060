// Living statuses of units, their health and hit points, and what the hit
// points of a building mean for its look and its work.
#include "game/session/GameSession.h"

#include "functional/framework/Trace.h"

#include <algorithm>
#include <vector>

namespace {

// Keeps the living statuses of units and the hit points of buildings. A unit is on a status when a
// connection record links it to the LivingStates record found by that status id through an index,
// and forUnitsOnStatus walks those connections for listing and counting. changeUnitsHealth and
// SetHitpoints in GameSessionUnits.cpp change the hit points; getUnitsDestructionRate turns them
// into a percentage lost. applyUnitHitpointsLocal compares that rate with the thresholds in the
// game data to pick an intact, damaged or ruined look, releasing workers or inhabitants as needed,
// and isBuildingActive uses the same rate.
constexpr int32_t BuildingSiteStatus = 8;
constexpr uint32_t BonusParty = 5;
constexpr uint32_t ShowsOverlay = 0x100;
constexpr int32_t IntactAnimation = 0;
constexpr int32_t DamagedAnimation = 3;
constexpr int32_t RuinedAnimation = 4;
constexpr int32_t IntactOverlay = 40;
constexpr int32_t DamagedOverlay = 42;
// A status look-up reads only the key field: a whole zeroed record per look-up
// cost more than the look-up.
constexpr uint32_t LivingStateKeySize = Fields::LivingStates::Id.info.offset + Fields::LivingStates::Id.info.width;

} // namespace

// Returns the existing connection when the unit is already on the status, so a status is never
// linked twice. Returns 0 when the session is unbound.
RecordHandle GameSession::setUnitsLivingStatus(RecordHandle unit, int32_t status)
{
    TraceScope scope("GameSession::setUnitsLivingStatus");
    if (!bound())
        return 0;
    if (const RecordHandle existing = isUnitOnLivingStatus(unit, status))
        return existing;
    const RecordHandle connection = database->newRecord(tables.LivingStatesCon);
    // The key covers the record only up to the end of the Id field.
    uint8_t key[LivingStateKeySize] = {};
    writeField(key, Fields::LivingStates::Id, status);
    // The index answers the lower bound: a status without a record of its
    // own is linked to the next one up, where no test of it finds it.
    const RecordHandle state = database->findByU32Key(indexes.LivState_id, key);
    // Each link is made only when its end exists, so a connection can stay linked on one side
    // only.
    if (unit)
        database->link(relations._unit2livingStatus, unit, connection);
    if (state)
        database->link(relations._livingStatus2unit, state, connection);
    return connection;
}

int GameSession::removeUnitsLivingStatus(RecordHandle unit, int32_t status)
{
    TraceScope scope("GameSession::removeUnitsLivingStatus");
    const RecordHandle connection = isUnitOnLivingStatus(unit, status);
    // Returns deleteRecord's result, or 0 when the unit is not on the status.
    return connection ? database->deleteRecord(connection, 1) : 0;
}

namespace {

// Walks the units on a status, of one player or of all (player 0).
template <typename Visit>
void forUnitsOnStatus(DataBase& db, const SessionIndexes& indexes, const SessionRelations& relations,
                      int32_t status, RecordHandle player, const Visit& visit)
{
    uint8_t key[LivingStateKeySize] = {};
    writeField(key, Fields::LivingStates::Id, status);
    const RecordHandle state = db.findByU32Key(indexes.LivState_id, key);
    if (!state || readField(db.getRecordData(state), Fields::LivingStates::Id) != status)
        return;
    for (RecordHandle con : db.children(state, relations._livingStatus2unit)) {
        const RecordHandle unit = db.getParent(con, relations._unit2livingStatus);
        // Player 0 accepts every unit; otherwise a unit must have the player as its Player2Unit
        // parent.
        if (!unit || (player && db.getParent(unit, relations.Player2Unit) != player))
            continue;
        visit(unit);
    }
}

} // namespace

// Appends to out without clearing it, and reports whether out holds anything afterwards, including
// entries from before the call.
bool GameSession::getUnitsOnLivingStatus(int32_t status, RecordHandle player, std::list<RecordHandle>& out) const
{
    TraceScope scope("GameSession::getUnitsOnLivingStatus");
    if (bound())
        forUnitsOnStatus(*database, indexes, relations, status, player,
                         [&](RecordHandle unit) { out.push_back(unit); });
    return !out.empty();
}

// Each shorter overload passes superType 0, or a map and counter of its own, so every unit on the
// status lands in the count.
int GameSession::countUnitsOnLivingStatus(int32_t status, RecordHandle player) const
{
    int matching = 0;
    std::map<uint16_t, int> perType;
    return countUnitsOnLivingStatus(status, player, perType, 0, matching);
}

int GameSession::countUnitsOnLivingStatus(int32_t status, RecordHandle player, std::map<uint16_t, int>& perType) const
{
    int matching = 0;
    return countUnitsOnLivingStatus(status, player, perType, 0, matching);
}

int GameSession::countUnitsOnLivingStatus(int32_t status, RecordHandle player, uint32_t superType,
                                          int& matching) const
{
    std::map<uint16_t, int> perType;
    return countUnitsOnLivingStatus(status, player, perType, superType, matching);
}

// Units whose type falls under superType only raise matching; the others raise the count and their
// type's entry in perType, with type 0 when a unit has no properties. Both matching and perType
// add to what the caller passes in. For example, 3 woodcutters and 2 knights with superType
// Knights return 3, add 3 to perType[woodcutter] and add 2 to matching.
int GameSession::countUnitsOnLivingStatus(int32_t status, RecordHandle player, std::map<uint16_t, int>& perType,
                                          uint32_t superType, int& matching) const
{
    TraceScope scope("GameSession::countUnitsOnLivingStatus");
    int count = 0;
    if (!bound())
        return count;
    forUnitsOnStatus(*database, indexes, relations, status, player, [&](RecordHandle unit) {
        const RecordHandle properties = database->getParent(unit, relations.Property2Unit);
        const uint16_t type = properties ? uint16_t(typeOfProperties(properties)) : 0;
        if (superType && isTypeOfType(findUnitType(type), superType)) {
            ++matching;
            return;
        }
        ++count;
        ++perType[type];
    });
    return count;
}

// The change is a percentage of the maximum. With maximum 200 and 150 hit points, percent -30
// gives 150 - 60 = 90.
void GameSession::changeUnitsHealth(RecordHandle unit, int percent)
{
    TraceScope scope("GameSession::changeUnitsHealth");
    const RecordHandle properties = bound() ? propertiesOfUnit(unit) : 0;
    if (!properties)
        return;
    const int64_t max = field(properties, Fields::UnitProperties::MaxHitpoints);
    int64_t ceiling = max;
    // While any unit exists for the robber camp's properties of party 5, the ceiling becomes max *
    // HitpointBonusPercent / 100. For example, maximum 200 with 150 percent allows 300.
    const RecordHandle bonus = getPropsIDFromType(types::RobberCamp, BonusParty, 0);
    if (bonus && database->firstChild(bonus, relations.Property2Unit)) {
        const RecordHandle gameData = database->firstRecord(tables.GameData);
        ceiling = max * field(gameData, Fields::GameData::HitpointBonusPercent) / 100;
    }
    const int64_t value = int64_t(field(unit, Fields::Units::Hitpoints)) + int64_t(percent) * max / 100;
    // A negative bonus from the game data leaves 0, never a wrapped value.
    const int64_t limited = std::clamp<int64_t>(value, 0, std::max<int64_t>(ceiling, 0));
    setField(unit, Fields::Units::Hitpoints, uint16_t(limited));
    // Listeners are told with mask 0x10000 after every call that reaches this point.
    notifySessionListeners(0x10000, 0);
}

int GameSession::getUnitsDestructionRate(RecordHandle unit) const
{
    TraceScope scope("GameSession::getUnitsDestructionRate");
    const RecordHandle properties = bound() ? propertiesOfUnit(unit) : 0;
    const int max = properties ? field(properties, Fields::UnitProperties::MaxHitpoints) : 0;
    // Without a maximum nothing can be destroyed.
    if (max == 0)
        return 0;
    // For example, 50 of 200 hit points gives 100 - 25 = 75. Hit points above the maximum give a
    // negative rate.
    return 100 - int(field(unit, Fields::Units::Hitpoints)) * 100 / max;
}

// Only finished, undestroyed buildings change their look; the second argument is ignored. The ruin
// test comes first, so with RuinThreshold 80 and DamageThreshold 50 a rate of 90 ruins the
// building, 60 damages it, and 50 or less leaves it intact.
void GameSession::applyUnitHitpointsLocal(RecordHandle unit, int32_t /*unused*/)
{
    TraceScope scope("GameSession::applyUnitHitpointsLocal");
    const RecordHandle properties = bound() ? propertiesOfUnit(unit) : 0;
    if (!properties || field(properties, Fields::UnitProperties::UnitClass) != Fields::UnitClasses::Building
        || isUnitOnLivingStatus(unit, BuildingSiteStatus))
        return;
    ObjectEntry* entry = unitsObject(unit);
    if (!entry || (entry->flags & ObjectFlags::Destroyed))
        return;
    const RecordHandle gameData = database->firstRecord(tables.GameData);
    const int32_t rate = getUnitsDestructionRate(unit);
    const double now = gameClock ? gameClock->getTime() : 0.0;
    // The overlay flag is cleared first. It is set again only when an intact or damaged overlay
    // exists; a ruin shows none.
    entry->flags &= ~ShowsOverlay;
    const int32_t shown = int32_t(entry->anim[0] & 0x7FFFFFFF);
    auto showOverlay = [&](int32_t overlay) {
        if (mapStore.isAnimValid(entry, overlay)) {
            MapStore::activateAnimation(entry, 2, overlay, now);
            entry->flags |= ShowsOverlay;
        }
    };
    // Ships keep their berth in a ruin and their post in a damaged building.
    auto releasable = [&](RecordHandle member) {
        return member && !isTypeOfType(unitTypeOfUnit(member), supertypes::Fighters);
    };
    if (rate > field(gameData, Fields::GameData::RuinThreshold)) {
        // Runs only on the change into ruin: the first member of each family living there is moved
        // out unless it is a fighter, and the building's flats are taken from the free count.
        if (shown != RuinedAnimation) {
            // Collected first: moving a family out unlinks it from the walk.
            std::vector<RecordHandle> heads;
            for (RecordHandle family : database->children(unit, relations.dwelling2family))
                heads.push_back(database->firstChild(family, relations.family2unit));
            for (RecordHandle head : heads)
                if (releasable(head))
                    setUnitsDwelling(head, 0, true);
            changeNumberOfFreeFlats(unit, -getMaxInhabitans(unit));
            MapStore::activateAnimation(entry, 0, RuinedAnimation, now);
        }
    } else if (rate > field(gameData, Fields::GameData::DamageThreshold)) {
        // On the change to damaged, every worker that is not a fighter loses this employer; the
        // list is collected first because unlinking changes the children being walked.
        if (shown != DamagedAnimation) {
            std::vector<RecordHandle> workers;
            for (RecordHandle w : database->children(unit, relations.Employer2Unit))
                workers.push_back(w);
            for (RecordHandle w : workers)
                if (releasable(w))
                    setUnitsEmployer(w, 0, true);
            MapStore::activateAnimation(entry, 0, DamagedAnimation, now);
            showOverlay(DamagedOverlay);
        }
    } else {
        // Flats return to the free count whenever the building was not showing intact, while slot
        // 0 and the intact overlay restart on every call in this range.
        if (shown != IntactAnimation)
            changeNumberOfFreeFlats(unit, getMaxInhabitans(unit));
        MapStore::activateAnimation(entry, 0, IntactAnimation, now);
        showOverlay(IntactOverlay);
    }
}

// A building site is active exactly when sitesActive is true. A building whose type has employee
// links is active only while someone is employed in it; any other building is active while its
// destruction rate does not exceed DamageThreshold.
bool GameSession::isBuildingActive(RecordHandle unit, bool sitesActive) const
{
    TraceScope scope("GameSession::isBuildingActive");
    if (!bound() || !unit)
        return false;
    if (isUnitOnLivingStatus(unit, BuildingSiteStatus))
        return sitesActive;
    const RecordHandle properties = propertiesOfUnit(unit);
    const RecordHandle unitType = properties ? database->getParent(properties, relations.unitType2property) : 0;
    if (unitType && database->firstChild(unitType, relations._employer2employee))
        return database->firstChild(unit, relations.Employer2Unit) != 0;
    const RecordHandle gameData = database->firstRecord(tables.GameData);
    return getUnitsDestructionRate(unit) <= field(gameData, Fields::GameData::DamageThreshold);
}
