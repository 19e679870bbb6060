// Where settlers live and work: dwellings and their flats, employers,
// marriage, and the key buildings of a player.
#include "game/session/GameSession.h"

#include "functional/framework/Trace.h"
#include "game/session/DwellingSearch.h"
#include "game/session/UnitWalks.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Employers of this type take workers up to their guard number.
constexpr int32_t NewVillagerStatus = 4;
// Places settlers in dwellings, through their family, and with employers, through a direct link,
// in the database. Along the way it keeps the player's free-flat counter, the Inhabited flag on
// map objects and listener notifications in step. unitTypeOfUnit is the shared path from a unit to
// its type record, and the needs checks test relations of that type. The getBest methods choose
// targets, which setUnitsDwelling and setUnitsEmployer then apply; marry and the letUnitBecome
// methods change family, status or type and call those setters. Satisfaction and gods mood are
// clamped to limits from the game data record.
constexpr int32_t BuildingSiteStatus = 8;
constexpr int32_t VillagerStatus = 1;
constexpr int32_t NoDwellingStatus = 2;
constexpr int32_t NoEmployerStatus = 3;
// Inhabited is a bit in an object entry's flags, and OwnerMark covers the top byte of the same
// flags.
constexpr uint32_t Inhabited = 0x4000;
constexpr uint32_t OwnerMark = 0xFF000000u;

void tellListeners(uint32_t mask, ObjectId id)
{
    notifySessionListeners(mask, int32_t(id));
}

} // namespace

RecordHandle GameSession::unitTypeOfUnit(RecordHandle unit) const
{
    const RecordHandle properties = propertiesOfUnit(unit);
    // Returns 0 when the unit has no properties or the properties have no type parent.
    return properties ? database->getParent(properties, relations.unitType2property) : 0;
}

bool GameSession::needsUnitAnEmployer(RecordHandle unit) const
{
    TraceScope scope("GameSession::needsUnitAnEmployer");
    const RecordHandle type = bound() ? unitTypeOfUnit(unit) : 0;
    // Tests for a parent over _employer2employee, while needsUnitAWorker tests for a child over
    // the same relation.
    return type && database->getParent(type, relations._employer2employee) != 0;
}

bool GameSession::needsUnitADwelling(RecordHandle unit) const
{
    TraceScope scope("GameSession::needsUnitADwelling");
    const RecordHandle type = bound() ? unitTypeOfUnit(unit) : 0;
    return type && database->firstChild(type, relations.who2livingplace) != 0;
}

int GameSession::getMaxInhabitans(RecordHandle dwelling) const
{
    TraceScope scope("GameSession::getMaxInhabitans");
    const RecordHandle type = bound() ? unitTypeOfUnit(dwelling) : 0;
    const RecordHandle place = type ? database->firstChild(type, relations.where2livingplace) : 0;
    // Uses FlatCount from the first where2livingplace child of the dwelling's type, or 0 when
    // there is none.
    return place ? int(field(place, Fields::LivingPlaces::FlatCount)) : 0;
}

int GameSession::getFreeFlats(RecordHandle dwelling) const
{
    TraceScope scope("GameSession::getFreeFlats");
    int families = 0;
    if (bound() && dwelling)
        for ([[maybe_unused]] RecordHandle f : database->children(dwelling, relations.dwelling2family))
            ++families;
    // Free flats are the maximum minus the families linked: 4 flats and 3 families give 1. More
    // families than flats give a negative number.
    return getMaxInhabitans(dwelling) - families;
}

int GameSession::getNumberOfFreeFlats(RecordHandle player) const
{
    TraceScope scope("GameSession::getNumberOfFreeFlats");
    // Reads the stored counter that changeNumberOfFreeFlats keeps; the value is not recounted
    // here.
    return int(field(player, Fields::Players::FreeFlats));
}

void GameSession::changeNumberOfFreeFlats(RecordHandle dwelling, int delta)
{
    TraceScope scope("GameSession::changeNumberOfFreeFlats");
    if (!bound())
        return;
    const RecordHandle player = dwelling ? database->getParent(dwelling, relations.Player2Unit) : 0;
    if (player) {
        // Kept within 0 to 65535, so a count of 0 plus -1 stays 0.
        const int value = std::clamp(int(field(player, Fields::Players::FreeFlats)) + delta, 0, 0xFFFF);
        setField(player, Fields::Players::FreeFlats, uint16_t(value));
    }
    // Listeners are told even when the dwelling has no player, with id 0 when the dwelling is
    // null.
    tellListeners(0x400000, dwelling ? getUnitsObjectId(dwelling) : 0);
}

void GameSession::setUnitsDwelling(RecordHandle unit, RecordHandle dwelling, bool /*moveFamily*/)
{
    TraceScope scope("GameSession::setUnitsDwelling");
    if (!bound() || !unit)
        return;
    // The dwelling belongs to the unit's family; a unit without a family still changes counters,
    // status and events, but gets no link.
    const RecordHandle family = database->getParent(unit, relations.family2unit);
    const RecordHandle old = family ? database->getParent(family, relations.dwelling2family) : 0;
    // Moving into the own dwelling again would count its flat twice.
    if (dwelling && dwelling == old)
        return;
    // Leaving a dwelling gives one flat back and unlinks the family. The Inhabited flag is cleared
    // once no family remains in the dwelling.
    if (old) {
        changeNumberOfFreeFlats(old, 1);
        database->unlink(relations.dwelling2family, family, true);
        if (!database->firstChild(old, relations.dwelling2family))
            if (ObjectEntry* entry = unitsObject(old))
                entry->flags &= ~Inhabited;
    }
    // Only civilians take a living status, unit events 3 and 4, the Inhabited mark and one less
    // free flat.
    const bool civilian = isTypeOfType(unitTypeOfUnit(unit), supertypes::Civilians);
    if (!dwelling) {
        if (civilian) {
            setUnitsLivingStatus(unit, NoDwellingStatus);
            unitEvent(3, unit);
        }
    } else {
        if (civilian) {
            removeUnitsLivingStatus(unit, NoDwellingStatus);
            unitEvent(4, unit);
            if (ObjectEntry* entry = unitsObject(dwelling))
                entry->flags |= Inhabited;
            changeNumberOfFreeFlats(dwelling, -1);
        }
        if (family)
            database->link(relations.dwelling2family, dwelling, family);
        tellListeners(0x400000, getUnitsObjectId(dwelling));
    }
    tellListeners(0x400000, getUnitsObjectId(unit));
}

void GameSession::setUnitsEmployer(RecordHandle unit, RecordHandle employer, bool mark)
{
    TraceScope scope("GameSession::setUnitsEmployer");
    if (!bound() || !unit)
        return;
    const RecordHandle old = database->getParent(unit, relations.Employer2Unit);
    // Looked up before any change, because a guard that already has an employer keeps it below.
    const bool guard = isTypeOfType(unitTypeOfUnit(unit), types::Guard);
    const int32_t damageThreshold = field(database->firstRecord(tables.GameData), Fields::GameData::DamageThreshold);
    // An old employer that is not damaged past the threshold loses Inhabited. If it belongs to
    // myPlayerId and the unit is not a guard, its owner byte is set to 0x02.
    if (old && getUnitsDestructionRate(old) <= damageThreshold)
        if (ObjectEntry* entry = unitsObject(old)) {
            entry->flags &= ~Inhabited;
            if (objectOwner(getUnitsObjectId(old)) == myPlayerId && !guard)
                entry->flags = (entry->flags & ~OwnerMark) | 0x02000000u;
        }
    // Only a changed employer is marked, and only when mark is set; the owner byte is cleared in
    // every such case.
    if (employer && employer != old && mark)
        if (ObjectEntry* entry = unitsObject(employer)) {
            if (getUnitsDestructionRate(employer) <= damageThreshold)
                entry->flags |= Inhabited;
            entry->flags &= ~OwnerMark;
        }
    // A guard moving between two employers keeps its old link, and no status change or
    // notification follows.
    if (guard && old && employer)
        return;
    // A unit works for one employer at a time.
    if (old && old != employer)
        database->unlink(relations.Employer2Unit, unit, true);
    // With an employer, the NoEmployerStatus is removed, civilians get unit event 1, and the link
    // is made unless it already exists.
    if (employer) {
        removeUnitsLivingStatus(unit, NoEmployerStatus);
        if (isTypeOfType(unitTypeOfUnit(unit), supertypes::Civilians))
            unitEvent(1, unit);
        if (old != employer)
            database->link(relations.Employer2Unit, employer, unit);
        tellListeners(0x400000, getUnitsObjectId(employer));
    } else if (needsUnitAnEmployer(unit)) {
        setUnitsLivingStatus(unit, NoEmployerStatus);
        if (isTypeOfType(unitTypeOfUnit(unit), supertypes::Civilians))
            unitEvent(0, unit);
    }
    tellListeners(0x400000, getUnitsObjectId(unit));
}

RecordHandle GameSession::getBestDwelling(const Point<int>& start, RecordHandle player, RecordHandle residentType) const
{
    TraceScope scope("GameSession::getBestDwelling");
    if (!bound() || !residentType)
        return 0;
    NearestUnit nearest(*this, start, std::numeric_limits<double>::max());
    forDwellingCandidates(*this, player, residentType, [&](RecordHandle dwelling, int capacity) {
        // Maximum minus free flats is the family count; a candidate is offered while that count is
        // below its capacity, so capacity 2 with one family is offered.
        if (getMaxInhabitans(dwelling) - getFreeFlats(dwelling) < capacity)
            nearest.offer(dwelling);
    });
    return nearest.unit();
}

RecordHandle GameSession::getBestDwelling(RecordHandle unit) const
{
    TraceScope scope("GameSession::getBestDwelling");
    if (!bound() || !unit)
        return 0;
    return getBestDwelling(dwellingSearchStart(*this, unit), database->getParent(unit, relations.Player2Unit),
                           unitTypeOfUnit(unit));
}

RecordHandle GameSession::marry(RecordHandle a, RecordHandle b)
{
    TraceScope scope("GameSession::marry");
    if (!bound() || !a || !b)
        return 0;
    for (RecordHandle u : {a, b})
        setField(u, Fields::Economy::UnitFlags, (field(u, Fields::Economy::UnitFlags) & ~0x30u) | 0x10u);
    removeUnitsLivingStatus(b, VillagerStatus);
    const RecordHandle player = database->getParent(b, relations.Player2Unit);
    // b becomes the spouse type only if the player's party has spouse properties.
    if (const RecordHandle spouse = getPropsIDFromType(types::Spouse, getPartyTypeOfPlayer(player), 0))
        modifyUnit(getUnitsObjectId(b), UpgradeUnit, field(spouse, Fields::UnitProperties::TypeId));
    // b leaves its own family and joins a's; when a has no family, b ends up in none and 0 is
    // returned.
    if (database->getParent(b, relations.family2unit))
        database->unlink(relations.family2unit, b, true);
    const RecordHandle family = database->getParent(a, relations.family2unit);
    if (family)
        database->link(relations.family2unit, family, b);
    return family;
}

RecordHandle GameSession::firstUnitOfType(RecordHandle player, uint32_t type) const
{
    if (!bound() || !player)
        return 0;
    const PlayerId id = getPlayerId(player);
    // The animal and resource players never have units of a given type here.
    if (id == AnimalPlayer || id == ResourcePlayer)
        return 0;
    std::list<uint32_t> properties;
    getPropsFromTypeForPlayer(properties, type, player);
    // Returns the player's first unit found across the properties in list order, or 0.
    for (uint32_t p : properties)
        for (RecordHandle unit : database->children(p, relations.Property2Unit))
            if (database->getParent(unit, relations.Player2Unit) == player)
                return unit;
    return 0;
}

RecordHandle GameSession::getPlayersPalace(RecordHandle player) const
{
    TraceScope scope("GameSession::getPlayersPalace");
    return firstUnitOfType(player, types::Palace);
}

RecordHandle GameSession::getPlayersKing(RecordHandle player) const
{
    TraceScope scope("GameSession::getPlayersKing");
    return firstUnitOfType(player, types::King);
}

bool GameSession::needsUnitAWorker(RecordHandle unit) const
{
    TraceScope scope("GameSession::needsUnitAWorker");
    const RecordHandle type = bound() ? unitTypeOfUnit(unit) : 0;
    return type && database->firstChild(type, relations._employer2employee) != 0;
}

RecordHandle GameSession::getBestEmployer(const Point<int>& start, RecordHandle player, RecordHandle workerType) const
{
    TraceScope scope("GameSession::getBestEmployer");
    // The employer type is the parent of the worker type over _employer2employee.
    const RecordHandle employerType =
        bound() && workerType ? database->getParent(workerType, relations._employer2employee) : 0;
    if (!employerType)
        return 0;
    const int32_t damageThreshold = field(database->firstRecord(tables.GameData), Fields::GameData::DamageThreshold);
    const bool guarded = isTypeOfType(employerType, types::RampartJunction);
    const uint32_t party = getPartyTypeOfPlayer(player);
    RecordHandle fewestWorkers = 0;
    // Starts at 7, so a guarded employer with 7 or more workers is never chosen, even below its
    // guard number.
    int fewest = 7;
    NearestUnit nearest(*this, start, std::numeric_limits<double>::max());
    for (RecordHandle properties = getPropsIDFromTypeID(employerType, party, 0); properties;
         properties = getPropsIDFromTypeID(employerType, party, properties))
        forUnitsOfPlayer(*this, properties, player, [&](RecordHandle unit) {
            // Building sites and employers damaged past the threshold are never chosen.
            if (isUnitOnLivingStatus(unit, BuildingSiteStatus) || getUnitsDestructionRate(unit) > damageThreshold)
                return;
            int workers = 0;
            for ([[maybe_unused]] RecordHandle w : database->children(unit, relations.Employer2Unit))
                ++workers;
            // Unguarded employers are offered only when they have no worker at all. Guarded ones
            // are compared by worker count, and ties keep the first found.
            if (!guarded) {
                if (workers == 0)
                    nearest.offer(unit);
            } else if (workers < field(unit, Fields::Units::GuardNumber) && workers < fewest) {
                fewestWorkers = unit;
                fewest = workers;
            }
        });
    return guarded ? fewestWorkers : nearest.unit();
}

RecordHandle GameSession::getBestEmployer(RecordHandle unit) const
{
    TraceScope scope("GameSession::getBestEmployer");
    if (!bound() || !unit)
        return 0;
    // The search starts at the family's dwelling, or at (0, 0) when there is none.
    Point<int> start{0, 0};
    const RecordHandle family = database->getParent(unit, relations.family2unit);
    if (const RecordHandle dwelling = family ? database->getParent(family, relations.dwelling2family) : 0)
        getUnitsPosition(start, dwelling);
    return getBestEmployer(start, database->getParent(unit, relations.Player2Unit), unitTypeOfUnit(unit));
}

void GameSession::letUnitBecomeAVillager(RecordHandle unit)
{
    TraceScope scope("GameSession::letUnitBecomeAVillager");
    const RecordHandle properties = bound() ? propertiesOfUnit(unit) : 0;
    if (field(properties, Fields::UnitProperties::UnitClass) != Fields::UnitClasses::Person)
        return;
    const RecordHandle type = unitTypeOfUnit(unit);
    const uint32_t code = typeOfProperties(properties);
    if (isTypeOfType(type, supertypes::Civilians) || code == types::King) {
        const RecordHandle family = database->getParent(unit, relations.family2unit);
        // Civilians and kings get a new family of their own unless they are already the first
        // member of one; a second member is moved out.
        if (!family || database->firstChild(family, relations.family2unit) != unit) {
            const RecordHandle own = database->newRecord(tables.Families);
            if (family)
                database->unlink(relations.family2unit, unit, true);
            database->link(relations.family2unit, own, unit);
        }
    }
    // Sons and unskilled workers take the NewVillagerStatus; daughters and changed family members
    // take the VillagerStatus.
    if (code == types::Son || code == types::UnskilledWorker)
        setUnitsLivingStatus(unit, NewVillagerStatus);
    else if (code == types::Daughter || code == types::ChangedFamilyMember)
        setUnitsLivingStatus(unit, VillagerStatus);
    // A unit with no employer that is not yet marked goes through setUnitsEmployer with 0, which
    // sets the NoEmployerStatus.
    if (needsUnitAnEmployer(unit) && !database->getParent(unit, relations.Employer2Unit)
        && !isUnitOnLivingStatus(unit, NoEmployerStatus))
        setUnitsEmployer(unit, 0, true);
    if (needsUnitADwelling(unit)) {
        const RecordHandle family = database->getParent(unit, relations.family2unit);
        if ((family && database->getParent(family, relations.dwelling2family))
            || isUnitOnLivingStatus(unit, NoDwellingStatus))
            return;
        // Same pattern for dwellings: setUnitsDwelling with 0 sets the NoDwellingStatus for
        // civilians.
        setUnitsDwelling(unit, 0, true);
    }
}

bool GameSession::canUnitBecomeUnskilled(RecordHandle unit) const
{
    TraceScope scope("GameSession::canUnitBecomeUnskilled");
    // Also true when nothing is bound; false only when the type is already unskilled.
    return !(bound() && isTypeOfType(unitTypeOfUnit(unit), types::UnskilledWorker));
}

void GameSession::letUnitBecomeUnskilled(RecordHandle unit)
{
    TraceScope scope("GameSession::letUnitBecomeUnskilled");
    if (!bound() || !unit)
        return;
    const RecordHandle player = database->getParent(unit, relations.Player2Unit);
    const RecordHandle unskilled = getPropsIDFromType(types::UnskilledWorker, getPartyTypeOfPlayer(player), 0);
    // Without properties for the unskilled the unit keeps its type and its work.
    if (!unskilled)
        return;
    modifyUnit(getUnitsObjectId(unit), UpgradeUnit, field(unskilled, Fields::UnitProperties::TypeId));
    // After the type change the unit loses its employer, and its old employer is marked as for any
    // release.
    setUnitsEmployer(unit, 0, true);
}

RecordHandle GameSession::getMercenaryToBuild(RecordHandle knight) const
{
    TraceScope scope("GameSession::getMercenaryToBuild");
    if (!bound() || !knight)
        return 0;
    const RecordHandle info = database->firstChild(knight, relations.unit2knightInfo);
    const uint32_t party = getPartyTypeOfPlayer(database->getParent(knight, relations.Player2Unit));
    RecordHandle kinds[3];
    int counts[3] = {};
    // The three kinds are three consecutive type codes starting at FirstMercenaryKind, looked up
    // for the knight's party.
    for (int i = 0; i < 3; ++i)
        kinds[i] = getPropsIDFromType(uint32_t(types::FirstMercenaryKind + i), party, 0);
    const RecordHandle family = database->getParent(knight, relations.family2unit);
    // Family members other than the knight are counted against the kind whose properties they use.
    for (RecordHandle m : database->children(family, relations.family2unit)) {
        const RecordHandle properties = m == knight ? 0 : database->getParent(m, relations.Property2Unit);
        for (int i = 0; i < 3; ++i)
            if (properties && properties == kinds[i]) {
                ++counts[i];
                break;
            }
    }
    // Returns the first kind whose count is below the knight's wanted number. Wanted counts 2, 1,
    // 0 with counts 2, 0, 0 return the second kind.
    for (int i = 0; i < 3; ++i)
        if (kinds[i] && counts[i] < field(info, Fields::KnightInfos::WantedMercenaries[i]))
            return kinds[i];
    return 0;
}

int GameSession::getUnitsSatisfaction(RecordHandle unit) const
{
    TraceScope scope("GameSession::getUnitsSatisfaction");
    // Returns -1 for anything that is not a civilian.
    if (!bound() || !unit || !isTypeOfType(unitTypeOfUnit(unit), supertypes::Civilians))
        return -1;
    const RecordHandle gameData = database->firstRecord(tables.GameData);
    const int lowest = field(gameData, Fields::GameData::LowestSatisfaction);
    const int highest = field(gameData, Fields::GameData::HighestSatisfaction);
    const RecordHandle player = database->getParent(unit, relations.Player2Unit);
    // Computer players feel bad events less.
    const bool softened = field(player, Fields::Players::PlayerFlags) & Fields::Players::AiPlayer;
    int satisfaction = field(unit, Fields::Units::BaseSatisfaction);
    auto add = [&](RecordHandle daily) {
        const int effect = field(database->getParent(daily, relations.event2dailyEvent), Fields::Events::MoodChange);
        // A computer player's bad event of -20 on a satisfaction of 50 gives 50 - 13 = 37; the
        // result is truncated toward zero.
        const double factor = effect < 0 && softened ? 0.65 : 1.0;
        // Limits read from a file may cross; the lowest wins then.
        const int changed = int(satisfaction + factor * effect);
        // The value is clamped after every event, so the order of events matters near the limits.
        satisfaction = std::max(lowest, std::min(highest, changed));
    };
    for (RecordHandle d : database->children(unit, relations.unit2dailyEvent))
        add(d);
    for (RecordHandle d : database->children(player, relations.player2dailyEvent))
        add(d);
    return satisfaction;
}

void GameSession::setUnitsIcon(RecordHandle unit, int32_t icon)
{
    TraceScope scope("GameSession::setUnitsIcon");
    // Starts animation 1 with the icon at the current clock time, or at 0 without a clock.
    if (ObjectEntry* entry = bound() && unit ? unitsObject(unit) : nullptr)
        MapStore::activateAnimation(entry, 1, icon, gameClock ? gameClock->getTime() : 0.0);
}

int GameSession::getGodsMood(RecordHandle player) const
{
    TraceScope scope("GameSession::getGodsMood");
    return int(field(player, Fields::Players::GodsMood));
}

void GameSession::changeGodsMood(RecordHandle player, int change)
{
    TraceScope scope("GameSession::changeGodsMood");
    if (!bound() || !player)
        return;
    const RecordHandle gameData = database->firstRecord(tables.GameData);
    const int lowest = field(gameData, Fields::GameData::LowestGodsMood);
    const int highest = field(gameData, Fields::GameData::HighestGodsMood);
    // Clamped to the game data limits first, with the lowest limit winning if they cross, and then
    // to 0 to 255 for the byte field.
    const int mood = std::max(lowest, std::min(highest, int(field(player, Fields::Players::GodsMood)) + change));
    setField(player, Fields::Players::GodsMood, uint8_t(std::clamp(mood, 0, 255)));
}
