// Animations a unit starts by its class, and what a destroyed unit leaves on
// the map for a while: a body, a ruin, and for an animal the day it returns.
#include "game/session/GameSession.h"

#include "functional/random/CRandom.h"

#include <vector>

namespace {

using namespace Fields::UnitClasses;
// Starts animations on a map object according to the unit's class and owner, and turns a destroyed
// person, animal or building into remains that stay on the map for a while. startAnimation drives
// slot 0 for the main look and slot 2 for a building's overlay, and keeps OverlayShown in step
// with whether slot 2 runs. leaveRemains marks the object destroyed, refreshes the cells under its
// footprint and schedules a timed map-store entry through addProjectile. rememberDeadAnimal stores
// the dead animal's type, cell and rebirth day in a new AnimalCreate record.
constexpr uint32_t OverlayShown = 0x100;
constexpr uint32_t WallFlags = 0x400 | 0x200000;
constexpr int32_t MainAnimation = 0;
constexpr int32_t EventAnimation = 2;
constexpr int32_t OverlayAnimation = 40;
constexpr int32_t EventOverlayAnimation = 41;
constexpr int32_t BodyAnimation = 48;
constexpr int32_t RuinAnimation = 5;
constexpr uint32_t RemainsCellBits = 0x20;
// Bits outside this mask are cleared when remains are left. OverlayShown (0x100) lies inside it
// and so survives, which is why leaveRemains clears it itself for a ruin.
constexpr uint32_t RemainsKeptFlags = 0xFBDFFF;

// The top bit of slot 0 is masked off, so only the animation number is compared. A stopped slot
// (all bits set) reads as 0x7FFFFFFF, which equals no small animation number.
int32_t currentAnimation(const ObjectEntry& entry)
{
    return int32_t(entry.anim[0] & 0x7FFFFFFFu);
}

// All bits set marks the slot as running nothing; the start time is stored with it.
void stopSlot(ObjectEntry& entry, int slot, double start)
{
    entry.anim[slot] = 0xFFFFFFFFu;
    entry.animStart[slot] = start;
}

} // namespace

// Without a game clock, time 0 is used. The general path clears the overlay flag and restarts slot
// 0 only when the animation exists and is not already running, so repeated calls with the same
// number do not restart it.
void GameSession::startAnimation(ObjectId id, ObjectEntry& entry, int32_t a)
{
    const double now = gameClock ? gameClock->getTime() : 0.0;
    const RecordHandle properties = propertiesOfObject(entry);
    const uint8_t unitClass = field(properties, Fields::UnitProperties::UnitClass);
    auto general = [&](int32_t animation) {
        entry.flags &= ~OverlayShown;
        if (mapStore.isAnimValid(&entry, animation) && currentAnimation(entry) != animation)
            MapStore::activateAnimation(&entry, 0, animation, now);
    };
    // Returns whether the overlay could be started, so callers can fall back to slot 0.
    auto overlay = [&](int32_t animation, double start) {
        if (mapStore.isAnimValid(&entry, animation)) {
            MapStore::activateAnimation(&entry, 2, animation, start);
            entry.flags |= OverlayShown;
            return true;
        }
        entry.flags &= ~OverlayShown;
        return false;
    };
    // Objects of the resource player and every class other than Person and Building take the
    // general path, whatever the animation number.
    if (objectOwner(id) == ResourcePlayer || (unitClass != Person && unitClass != Building)) {
        general(a);
        return;
    }
    if (unitClass == Person) {
        const RecordHandle unit = unitOfObject(id);
        if (!unit)
            return;
        // Orientation is added to the requested number. For example, a = 0 with orientation 3
        // tries animation 3 and keeps 0 only if 3 does not exist for this object.
        const int32_t turned = a + field(unit, Fields::Units::Orientation);
        if (mapStore.isAnimValid(&entry, turned))
            a = turned;
        if (currentAnimation(entry) != a && mapStore.isAnimValid(&entry, a))
            MapStore::activateAnimation(&entry, 0, a, now);
        return;
    }
    // The remaining cases handle buildings of ordinary players.
    switch (a) {
    case MainAnimation:
        // The overlay slot is stopped before slot 0 restarts. Slot 0 is set without a validity
        // check, and overlay 40 follows only if it exists.
        stopSlot(entry, 2, 4294967295.0);
        MapStore::activateAnimation(&entry, 0, MainAnimation, now);
        overlay(OverlayAnimation, now);
        return;
    case EventAnimation: {
        stopSlot(entry, 2, 4294967295.0);
        // Buildings of one kind do not all move in step.
        const double start = now - 0.01 * double(uint32_t(crtRand()) % 100);
        // When the event overlay exists, slot 0 keeps what it shows; otherwise slot 0 plays the
        // event animation from the same shifted start.
        if (!overlay(EventOverlayAnimation, start) && mapStore.isAnimValid(&entry, EventAnimation))
            MapStore::activateAnimation(&entry, 0, EventAnimation, start);
        return;
    }
    // Buildings ignore these two numbers entirely.
    case 1:
    case 50:
        return;
    default:
        // Wall pieces given an animation from 11 to 19 take the tolerated mask of their type as
        // cell bits, and their cell is refreshed.
        if (a > 10 && a < 20 && (entry.flags & WallFlags)) {
            entry.cellFlagBits = field(properties, Fields::UnitProperties::ToleratedMask);
            if (mapStore.isInside({entry.x, entry.y}))
                mapStore.updateCellFlags({entry.x, entry.y});
        }
        general(a);
        return;
    }
}

// Returns false for any class but Person, Animal and Building; stubDestroyUnit then removes the
// object at once. On true, the object stays with destroyed flags and a timed entry.
bool GameSession::leaveRemains(ObjectId id, ObjectEntry& entry, uint8_t unitClass, uint8_t animationOffset)
{
    if (unitClass != Person && unitClass != Animal && unitClass != Building)
        return false;
    const double now = gameClock ? gameClock->getTime() : 0.0;
    entry.flags = (entry.flags & RemainsKeptFlags) | ObjectFlags::Destroyed;
    entry.cellFlagBits = RemainsCellBits;
    // The footprint extends up and left from the object's cell. A 2 x 3 footprint at (10, 10)
    // refreshes x 9..10 and y 8..10; cells off the map are skipped.
    const Point<int> size = footprintOfObject(entry);
    for (int cy = entry.y - size.y + 1; cy <= entry.y; ++cy)
        for (int cx = entry.x - size.x + 1; cx <= entry.x; ++cx)
            if (mapStore.isInside({cx, cy}))
                mapStore.updateCellFlags({cx, cy});
    if (unitClass == Building) {
        MapStore::activateAnimation(&entry, 0, RuinAnimation, now);
        entry.flags &= ~OverlayShown;
        // A ruin's entry falls 60 to 119 seconds ahead; a body's falls 10 to 19 seconds ahead.
        mapStore.addProjectile(id, now + 60.0 + double(uint32_t(crtRand()) % 60), 0);
    } else {
        // The orientation handed in from the deleted unit picks among the body animations from 48
        // upward.
        MapStore::activateAnimation(&entry, 0, BodyAnimation + animationOffset, now);
        mapStore.addProjectile(id, now + 10.0 + double(uint32_t(crtRand()) % 10), 0);
    }
    return true;
}

void GameSession::rememberDeadAnimal(RecordHandle unit, const ObjectEntry& entry)
{
    const RecordHandle gameData = database->firstRecord(tables.GameData);
    // Without a GameData record, the spread is 0.
    const int32_t spread = gameData ? field(gameData, Fields::GameData::RebirthSpread) : 0;
    // The rebirth day is today plus a random 0 to spread - 1. For example, today 12 with spread 5
    // gives a day from 12 to 16.
    const int32_t today = getGameDay(gameClock ? gameClock->getTime() : 0.0);
    // A spread of 0 or less brings the animal back the next time the day is looked at.
    const int32_t later = spread > 0 ? int32_t(uint32_t(crtRand()) % uint32_t(spread)) : 0;
    const RecordHandle record = database->newRecord(tables.AnimalCreate);
    // If no record can be made, the animal is not remembered.
    if (!record)
        return;
    // The buffer starts zeroed to the table's record size, so every field not written below stays
    // 0.
    std::vector<uint8_t> data(database->getTableDesc(tables.AnimalCreate)->dataSize, 0);
    writeField(data.data(), Fields::AnimalCreate::RebirthDay, uint16_t(today + later));
    // The type code, not the record handle: it stays valid when the database is built again.
    writeField(data.data(), Fields::AnimalCreate::TypeCode, uint16_t(typeOfProperties(propertiesOfUnit(unit))));
    writeField(data.data(), Fields::AnimalCreate::CellX, uint8_t(entry.x));
    writeField(data.data(), Fields::AnimalCreate::CellY, uint8_t(entry.y));
    database->setRecordData(record, data.data());
}
