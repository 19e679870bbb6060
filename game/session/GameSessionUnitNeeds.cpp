// Small settler and building operations: flats of a type, turret guards,
// doors, display names, daily needs and the players' resource reservations.
#include "game/session/GameSession.h"

#include "functional/framework/Trace.h"
#include "functional/fs/StringTable.h"
#include "game/session/NameGenerator.h"

namespace {

constexpr int32_t DoorOpening = 1;
constexpr int32_t DoorClosing = 50;

// A damaged or ruined building shows no door.
bool showsDamage(const ObjectEntry& entry)
{
    // The top bit of the first animation word is masked off, so the same animation counts as
    // damage with or without it.
    const uint32_t animation = entry.anim[0] & 0x7FFFFFFFu;
    return animation == 3 || animation == 4;
}

} // namespace

int GameSession::getMaxInhabitants(uint32_t type) const
{
    TraceScope scope("GameSession::getMaxInhabitants");
    const RecordHandle unitType = bound() ? findUnitType(type) : 0;
    const RecordHandle place = unitType ? database->firstChild(unitType, relations.where2livingplace) : 0;
    // Zero when the type or its first living place record is missing; otherwise the flat count of
    // that living place.
    return place ? int(field(place, Fields::LivingPlaces::FlatCount)) : 0;
}

void GameSession::setTurretsGuardNumber(RecordHandle turret, uint8_t number)
{
    TraceScope scope("GameSession::setTurretsGuardNumber");
    if (!bound() || !turret)
        return;
    // The new number is stored first. Then every guard past it, in employer order, loses its
    // employer; with number 2 and four guards, the third and fourth are released.
    setField(turret, Fields::Units::GuardNumber, number);
    int position = 0;
    for (RecordHandle guard = database->firstChild(turret, relations.Employer2Unit); guard; ++position) {
        // The next guard is read before the current one may be released, because releasing can
        // take it out of the list being walked.
        const RecordHandle next = database->nextChild(guard, relations.Employer2Unit);
        if (position >= number)
            setUnitsEmployer(guard, 0, true);
        guard = next;
    }
}

void GameSession::openDoor(RecordHandle building)
{
    TraceScope scope("GameSession::openDoor");
    if (!bound() || !building)
        return;
    // DoorUsers counts the units passing the door, and only the first user plays the opening
    // animation. A damaged building, or one without the animation, shows nothing, but the count
    // still rises.
    const uint8_t users = field(building, Fields::Units::DoorUsers);
    ObjectEntry* entry = unitsObject(building);
    if (users == 0 && entry && !showsDamage(*entry) && mapStore.isAnimValid(entry, DoorOpening))
        MapStore::activateAnimation(entry, 1, DoorOpening, gameClock ? gameClock->getTime() : 0.0);
    setField(building, Fields::Units::DoorUsers, uint8_t(users + 1));
}

void GameSession::closeDoor(RecordHandle building)
{
    TraceScope scope("GameSession::closeDoor");
    if (!bound() || !building)
        return;
    const uint8_t users = field(building, Fields::Units::DoorUsers);
    // Closing with no users does nothing. The closing animation plays only when the count goes
    // from 1 to 0.
    if (users == 0)
        return;
    setField(building, Fields::Units::DoorUsers, uint8_t(users - 1));
    ObjectEntry* entry = unitsObject(building);
    if (users == 1 && entry && !showsDamage(*entry) && mapStore.isAnimValid(entry, DoorClosing))
        MapStore::activateAnimation(entry, 1, DoorClosing, gameClock ? gameClock->getTime() : 0.0);
}

std::string GameSession::getUnitsName(RecordHandle unit) const
{
    TraceScope scope("GameSession::getUnitsName");
    const RecordHandle properties = bound() ? propertiesOfUnit(unit) : 0;
    if (!properties)
        return std::string();
    // Persons get a generated name from their NameId. Other units use the string table text of
    // their properties, or an empty string when no text is found.
    if (field(properties, Fields::UnitProperties::UnitClass) == Fields::UnitClasses::Person)
        return nameGenerator.getName(field(unit, Fields::Units::NameId));
    const char* text = loadTableString(field(properties, Fields::UnitProperties::NameTextId));
    return text ? std::string(text) : std::string();
}

namespace {

// The first Food record of the type for the level and the player's party.
RecordHandle foodRecord(const GameSession& session, DataBase& db, const SessionRelations& relations,
                        RecordHandle player, RecordHandle unitType, int techLevel)
{
    // Without a player the party is 0, so only food records whose party parent is 0 can match.
    const RecordHandle party = player ? session.getPlayersParty(player) : 0;
    for (RecordHandle food : db.children(unitType, relations.unitType2food))
        if (readField(session.getRecordData(food), Fields::Food::TechLevel) == techLevel
            && db.getParent(food, relations.party2food) == party)
            return food;
    return 0;
}

} // namespace

int GameSession::getDailyNeed(RecordHandle player, RecordHandle unitType, int techLevel) const
{
    TraceScope scope("GameSession::getDailyNeed");
    const RecordHandle food = bound() ? foodRecord(*this, *database, relations, player, unitType, techLevel) : 0;
    return int(field(food, Fields::Food::DailyNeed));
}

int GameSession::getDailyNeed(RecordHandle player, uint32_t type) const
{
    TraceScope scope("GameSession::getDailyNeed");
    // The lookup uses the player's current tech level and the unit type record of the type code.
    return bound() ? getDailyNeed(player, findUnitType(type), getTechlevel(player)) : 0;
}

int GameSession::getEventFromNeed(RecordHandle player, uint32_t type) const
{
    TraceScope scope("GameSession::getEventFromNeed");
    // This is the same lookup as getDailyNeed, but it answers the food record's event instead of
    // its daily need.
    const RecordHandle food =
        bound() ? foodRecord(*this, *database, relations, player, findUnitType(type), getTechlevel(player)) : 0;
    return int(field(food, Fields::Food::Event));
}

void GameSession::unlockResources()
{
    TraceScope scope("GameSession::unlockResources");
    // Every cell of the map is visited row by row, so the cost grows with width times height.
    for (int y = 0; y < int(mapStore.getHeight()); ++y)
        for (int x = 0; x < int(mapStore.getWidth()); ++x)
            unlockResourcesAt({x, y});
}
