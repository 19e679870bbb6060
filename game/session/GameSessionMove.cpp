// Moves, relations, entering and leaving buildings and walls, each as command,
// proxy and stub. The editor runs no simulation: a move only rewrites map
// positions, screen positions and times.
#include "game/session/GameSession.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/random/CRandom.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// OnWall is 0x280, so it contains WallMove. Clearing OnWall in stubLeaveWall also clears the
// WallMove bit.
constexpr uint32_t OnWall = 0x80 | 0x200;
constexpr uint32_t WallMove = 0x200;
// FastMove and Delayed live in the map entry's flags. stubMoveUnit sets or clears both of them on
// every move.
constexpr uint32_t FastMove = 0x10000;
constexpr uint32_t Delayed = 0x20000;
// A unit stands half a cell below the corner the projection gives.
constexpr int32_t StandingOffset = 32;

struct Screen {
    uint16_t x, y;
};

// This projects a cell isometrically: x is (y - x) * 64 + 16384 and y is (x + y) * 32 + dy. Cell
// (2,3) gives x 16448 and y 160 + dy. Cell (128,128) gives (16384, 8192). Results outside 16 bits
// wrap.
Screen projectCell(const Point<int>& cell, int32_t dy = 0)
{
    return {uint16_t((cell.y - cell.x) * 64 + 16384), uint16_t((cell.x + cell.y) * 32 + dy)};
}

// x goes in the low half and y in the high half. Screen (16448, 192) packs to 0x00C04040.
uint32_t packed(Screen s)
{
    return uint32_t(s.x) | uint32_t(s.y) << 16;
}

} // namespace

int32_t GameSession::moveUnit(RecordHandle unit, const Point<int>& next, const Point<int>& target, double arrival,
                              const Point<int>& offset, int32_t flags, double delay)
{
    TraceScope scope("GameSession::moveUnit");
    // A null unit handle becomes object id 0, and the stub's map lookup decides what happens to
    // it.
    return proxyMoveUnit(unit ? getUnitsObjectId(unit) : 0, next, target, arrival, offset, flags, delay);
}

int32_t GameSession::proxyMoveUnit(ObjectId id, const Point<int>& next, const Point<int>& target, double arrival,
                                   const Point<int>& offset, int32_t flags, double delay)
{
    TraceScope scope("GameSession::proxyMoveUnit");
    return stubMoveUnit(id, next, target, arrival, offset, flags, delay);
}

int32_t GameSession::stubMoveUnit(ObjectId id, const Point<int>& next, const Point<int>& target, double arrival,
                                  const Point<int>& offset, int32_t flags, double delay)
{
    TraceScope scope("GameSession::stubMoveUnit");
    // The return value is 0 when no entry exists, or when the unit is off the map and its owner is
    // inactive. It is 1 when the object is already destroyed or has no unit record, so the caller
    // treats both as done.
    ObjectEntry* entry = mapStore.getObject(id);
    if (!entry)
        return 0;
    if (entry->flags & ObjectFlags::Destroyed)
        return 1;
    if (!isPlayerActive(PlayerId(objectOwner(id))) && !(entry->flags & ObjectFlags::OnMap))
        return 0;
    // The map cell changes before the record lookup, so an object without a unit record still
    // moves on the map.
    moveUnitOnMap(id, next);
    const RecordHandle unit = unitOfObject(id);
    if (!unit)
        return 1;
    const double now = gameClock ? gameClock->getTime() : 0.0;
    // Bit 0x1 of flags selects FastMove and bit 0x10 selects WallMove. Both are rewritten on every
    // move, so a bit from an earlier move does not survive.
    entry->flags = (flags & 1) ? entry->flags | FastMove : entry->flags & ~FastMove;
    entry->flags = (flags & 0x10) ? entry->flags | WallMove : entry->flags & ~WallMove;

    // Target (2,3) with offset (0,0) gives to = (16448, 160 + 32 = 192).
    Screen to = projectCell(target);
    to.x = uint16_t(to.x + offset.x);
    to.y = uint16_t(to.y + offset.y + StandingOffset);
    // Only a fast move with no offset by a unit that is not a fighter checks crowding. The target
    // cell counts as crowded if any object listed there belongs to owners 4 to 11 or to the robber
    // player.
    if ((flags & 1) && offset.x == 0 && offset.y == 0 && !isTypeOfType(unitTypeOfUnit(unit), supertypes::Fighters)) {
        bool crowded = false;
        // The walk starts at the cell's value only when the target is inside the map. Any link
        // value at or above ListEnd ends the list.
        for (uint32_t link = mapStore.isInside(target) ? mapStore.getCellValue(target) : MapStore::ListEnd;
             link < MapStore::ListEnd; link = mapStore.getLink(link).next) {
            const uint32_t owner = objectOwner(mapStore.getLink(link).objectId);
            crowded = crowded || (owner >= 4 && owner <= 11) || owner == RobberPlayer;
        }
        if (crowded) {
            // Each nudge is half a cell step: 32 pixels sideways or 16 up or down. The low two
            // bits of crtRand choose one. The negative steps are stored as wrapped 16-bit values,
            // so adding them subtracts.
            static const Screen nudges[4] = {{uint16_t(-32), 0}, {32, 0}, {0, uint16_t(-16)}, {0, 16}};
            const Screen nudge = nudges[uint32_t(crtRand()) & 3];
            to.x = uint16_t(to.x + nudge.x);
            to.y = uint16_t(to.y + nudge.y);
        }
    }
    setField(unit, Fields::Units::ToScreenPos, packed(to));
    // The entry's drawKey becomes the starting screen position of the move.
    setField(unit, Fields::Units::FromScreenPos, entry->drawKey);
    // Cell fields are 8 bits wide, so only the low byte of each coordinate is kept.
    setField(unit, Fields::Units::CellX, uint8_t(entry->x));
    setField(unit, Fields::Units::CellY, uint8_t(entry->y));
    setField(unit, Fields::Units::TargetCellX, uint8_t(target.x));
    setField(unit, Fields::Units::TargetCellY, uint8_t(target.y));
    // Times beyond the 32-bit range of milliseconds stay at its ends.
    auto millis = [](double seconds) {
        return int32_t(std::clamp(std::trunc(seconds * 1000.0), -2147483648.0, 2147483647.0));
    };
    const int32_t arrivalTime = millis(arrival);
    // The unit leaves before it arrives.
    const int32_t departure =
        int32_t(std::max<int64_t>(std::min<int64_t>(millis(now + delay), int64_t(arrivalTime) - 1), INT32_MIN));
    setField(unit, Fields::Units::ArrivalTime, arrivalTime);
    setField(unit, Fields::Units::DepartureTime, departure);
    // A delayed move only sets the flag. An immediate move also turns the unit now.
    if (delay != 0.0) {
        entry->flags |= Delayed;
    } else {
        entry->flags &= ~Delayed;
        setOrientation(unit);
    }
    // The unit joins interpolation only after all its position and time fields are written.
    addToInterpolationJob(unit);
    return 1;
}

int32_t GameSession::attack(RecordHandle attacker, RecordHandle target, int32_t value, double time)
{
    TraceScope scope("GameSession::attack");
    // A null attacker or target is passed on as object id 0.
    return proxyAttack(attacker ? getUnitsObjectId(attacker) : 0, target ? getUnitsObjectId(target) : 0, value,
                       time);
}

int32_t GameSession::proxyAttack(ObjectId attacker, ObjectId target, int32_t value, double time)
{
    TraceScope scope("GameSession::proxyAttack");
    return stubAttack(attacker, target, value, time);
}

int32_t GameSession::changeRelation(PlayerId a, PlayerId b, int32_t relation)
{
    TraceScope scope("GameSession::changeRelation");
    // The acting player a must be active, or nothing happens and 0 is returned. Player b is not
    // checked.
    return isPlayerActive(a) ? proxyChangeRelation(a, b, relation) : 0;
}

int32_t GameSession::proxyChangeRelation(PlayerId a, PlayerId b, int32_t relation)
{
    TraceScope scope("GameSession::proxyChangeRelation");
    return stubChangeRelation(a, b, relation);
}

int32_t GameSession::stubChangeRelation(PlayerId a, PlayerId b, int32_t relation)
{
    TraceScope scope("GameSession::stubChangeRelation");
    const RecordHandle first = getPlayer(a), second = getPlayer(b);
    // The result is 0 when either player has no record, and 1 once the relation is set.
    if (!first || !second)
        return 0;
    setDiplomaticRelation(first, second, relation);
    return 1;
}

int32_t GameSession::enterUnit(RecordHandle unit, int32_t a, int32_t b, int32_t c)
{
    TraceScope scope("GameSession::enterUnit");
    return proxyEnterUnit(unit ? getUnitsObjectId(unit) : 0, a, b, c);
}

int32_t GameSession::proxyEnterUnit(ObjectId id, int32_t a, int32_t b, int32_t c)
{
    TraceScope scope("GameSession::proxyEnterUnit");
    // The owner of the entering unit must be active. This check is made in the proxy, not in
    // enterUnit.
    return isPlayerActive(PlayerId(objectOwner(id))) ? stubEnterUnit(id, a, b, c) : 0;
}

int32_t GameSession::leaveUnit(RecordHandle unit, ObjectId building, double time, int32_t jobValue,
                               const Point<int>& exit, int32_t jobKind)
{
    TraceScope scope("GameSession::leaveUnit");
    // The proxy takes its arguments in a different order from leaveUnit: exit and jobKind come
    // before time and jobValue.
    return proxyLeaveUnit(unit ? getUnitsObjectId(unit) : 0, building, exit, jobKind, time, jobValue);
}

int32_t GameSession::proxyLeaveUnit(ObjectId unit, ObjectId building, const Point<int>& exit, int32_t jobKind,
                                    double time, int32_t jobValue)
{
    TraceScope scope("GameSession::proxyLeaveUnit");
    return isPlayerActive(PlayerId(objectOwner(unit))) ? stubLeaveUnit(unit, building, exit, jobKind, time, jobValue)
                                                       : 0;
}

int32_t GameSession::stubLeaveUnit(ObjectId unitId, ObjectId buildingId, const Point<int>& exit, int32_t jobKind,
                                   double time, int32_t jobValue)
{
    TraceScope scope("GameSession::stubLeaveUnit");
    ObjectEntry* unitEntry = mapStore.getObject(unitId);
    const ObjectEntry* buildingEntry = mapStore.getObject(buildingId);
    // The result is 0 when either object is missing or either one is destroyed.
    if (!unitEntry || !buildingEntry || ((unitEntry->flags | buildingEntry->flags) & ObjectFlags::Destroyed))
        return 0;
    const RecordHandle unit = unitOfObject(unitId);
    const RecordHandle building = unitOfObject(buildingId);
    const uint32_t unitFlags = unit ? field(unit, Fields::Economy::UnitFlags) : 0;
    const RecordHandle master = unit ? database->getParent(unit, relations.Master2Unit) : 0;
    // A unit of an inactive owner may still leave if bit 1 of its UnitFlags is set or it has a
    // master. Otherwise the attempt is logged and refused.
    if (!isPlayerActive(PlayerId(objectOwner(unitId))) && !(unitFlags & 1) && !master) {
        logPrintf("%s will %s verlassen ist aber schon in map!\n",
                  readText(getRecordData(propertiesOfObject(*unitEntry)), Fields::UnitProperties::Name).c_str(),
                  readText(getRecordData(propertiesOfObject(*buildingEntry)), Fields::UnitProperties::Name).c_str());
        return 0;
    }
    bool door = false;
    const uint32_t owner = objectOwner(buildingId);
    // Only buildings owned by map players (4 to 11) or the robber player check and drop the
    // Master2Unit link. For any other owner the link is left in place and the job is created
    // directly.
    if ((owner >= 4 && owner <= 11) || owner == RobberPlayer) {
        // A unit whose master is a different building loses its master link, and no job starts.
        if (master != building) {
            if (unit)
                database->unlink(relations.Master2Unit, unit, true);
            return 0;
        }
        // In an open building the unit steps straight onto the exit cell with no enter job. The
        // function still returns 0.
        if (isTypeNumberOf(propertiesOfObject(*buildingEntry), types::OpenBuilding)) {
            database->unlink(relations.Master2Unit, unit, true);
            if (unitEntry->flags & ObjectFlags::OnMap) {
                moveUnitOnMap(unitId, exit);
            } else {
                // A unit off the map gets the exit cell and its projected standing pixels before
                // it is placed on the map.
                unitEntry->x = uint16_t(exit.x);
                unitEntry->y = uint16_t(exit.y);
                const Screen at = projectCell(exit, StandingOffset);
                unitEntry->setPixels(at.x, at.y);
                setUnitOnMap(unitId);
            }
            return 0;
        }
        // A unit that uses a door opens it only when the building's unit class is Building. The
        // job starts one second later and is told that a door is involved.
        if (unitFlags & Fields::Units::UsesDoor) {
            if (field(propertiesOfObject(*buildingEntry), Fields::UnitProperties::UnitClass)
                == Fields::UnitClasses::Building)
                openDoor(building);
            time += 1.0;
            door = true;
        }
        database->unlink(relations.Master2Unit, unit, true);
    }
    // The exit cell packs x into the low 16 bits and y into the high 16 bits. Exit (5,7) gives
    // 0x00070005.
    const uint32_t exitCell = uint32_t(uint16_t(exit.x)) | uint32_t(uint16_t(exit.y)) << 16;
    return newEnterJob(unit, buildingId, 1, uint16_t(jobKind), exitCell, time, uint32_t(jobValue), uint8_t(door));
}

int32_t GameSession::moveUnitOutOfBuilding(RecordHandle unit, double time)
{
    TraceScope scope("GameSession::moveUnitOutOfBuilding");
    // A unit with no master, or a session that is not bound, makes no move and returns 0.
    const RecordHandle master = bound() && unit ? database->getParent(unit, relations.Master2Unit) : 0;
    if (!master)
        return 0;
    Point<int> target{0, 0};
    getUnitsPosition(target, master);
    // The target is the cell just right of the master in x, if that cell is inside the map.
    // Otherwise it stays on the master's cell. A master at (10,4) on a 256-wide map gives (11,4).
    // A negative coordinate wraps to a large unsigned value and fails the check.
    if (uint32_t(target.x + 1) < mapStore.getWidth() && uint32_t(target.y) < mapStore.getHeight())
        ++target.x;
    return moveUnit(unit, target, time, 0);
}

int32_t GameSession::enterWall(RecordHandle unit, const Point<int>& wall)
{
    TraceScope scope("GameSession::enterWall");
    return proxyEnterWall(unit ? getUnitsObjectId(unit) : 0, wall);
}

int32_t GameSession::proxyEnterWall(ObjectId id, const Point<int>& wall)
{
    TraceScope scope("GameSession::proxyEnterWall");
    return stubEnterWall(id, wall);
}

int32_t GameSession::stubEnterWall(ObjectId id, const Point<int>& wall)
{
    TraceScope scope("GameSession::stubEnterWall");
    ObjectEntry* entry = mapStore.getObject(id);
    if (!entry)
        return 0;
    if (entry->flags & ObjectFlags::Destroyed)
        return 1;
    const RecordHandle unit = unitOfObject(id);
    // A unit entering a wall stops belonging to any building.
    if (unit && database->getParent(unit, relations.Master2Unit))
        database->unlink(relations.Master2Unit, unit, true);
    // Both screen positions get the same wall point, so the unit stands still at the wall's
    // projected spot.
    const Screen at = projectCell(wall, StandingOffset);
    if (unit) {
        setField(unit, Fields::Units::ToScreenPos, packed(at));
        setField(unit, Fields::Units::FromScreenPos, packed(at));
    }
    entry->setPixels(at.x, at.y);
    entry->flags |= OnWall;
    // A unit already on the map is moved there. One off the map first takes the wall's cell, then
    // is placed on the map.
    if (entry->flags & ObjectFlags::OnMap) {
        moveUnitOnMap(id, wall);
    } else {
        entry->x = uint16_t(wall.x);
        entry->y = uint16_t(wall.y);
        setUnitOnMap(id);
    }
    return 1;
}

int32_t GameSession::leaveWall(RecordHandle unit, RecordHandle building)
{
    TraceScope scope("GameSession::leaveWall");
    return proxyLeaveWall(unit ? getUnitsObjectId(unit) : 0, building ? getUnitsObjectId(building) : 0);
}

int32_t GameSession::proxyLeaveWall(ObjectId unit, ObjectId building)
{
    TraceScope scope("GameSession::proxyLeaveWall");
    return stubLeaveWall(unit, building);
}

int32_t GameSession::stubLeaveWall(ObjectId unitId, ObjectId buildingId)
{
    TraceScope scope("GameSession::stubLeaveWall");
    ObjectEntry* entry = mapStore.getObject(unitId);
    const ObjectEntry* buildingEntry = mapStore.getObject(buildingId);
    if (!entry || !buildingEntry)
        return 0;
    // Unlike the missing-object case, a destroyed unit or building returns 1.
    if ((entry->flags | buildingEntry->flags) & ObjectFlags::Destroyed)
        return 1;
    const RecordHandle unit = unitOfObject(unitId), building = unitOfObject(buildingId);
    // The unit becomes a child of the building, and any earlier master link is removed first.
    if (unit && building) {
        if (database->getParent(unit, relations.Master2Unit))
            database->unlink(relations.Master2Unit, unit, false);
        database->link(relations.Master2Unit, building, unit);
    }
    mapStore.resetObject(unitId);
    entry->x = buildingEntry->x;
    entry->y = buildingEntry->y;
    // Clearing OnWall removes both the 0x80 bit and WallMove.
    entry->flags &= ~OnWall;
    return 1;
}

int32_t GameSession::escapeUnit(ObjectId unit, ObjectId attacker)
{
    TraceScope scope("GameSession::escapeUnit");
    return proxyEscapeUnit(unit, attacker);
}

int32_t GameSession::proxyEscapeUnit(ObjectId unit, ObjectId attacker)
{
    TraceScope scope("GameSession::proxyEscapeUnit");
    // The fleeing unit's owner must be active, or 0 is returned.
    return isPlayerActive(PlayerId(objectOwner(unit))) ? stubEscapeUnit(unit, attacker) : 0;
}

int32_t GameSession::stubEscapeUnit(ObjectId unitId, ObjectId attackerId)
{
    TraceScope scope("GameSession::stubEscapeUnit");
    const RecordHandle unit = unitOfObject(unitId), attacker = unitOfObject(attackerId);
    // The reaction uses the current clock time, or 0 without a clock. The result is 1 even when a
    // record is missing.
    if (unit && attacker)
        reactOnAttack(unit, attacker, gameClock ? gameClock->getTime() : 0.0, false);
    return 1;
}
