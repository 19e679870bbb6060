// Map objects and the records behind them: resources, units put on or moved
// over the map, paths and landing cells, and the lookups the world queries share.
#include "game/session/GameSession.h"

#include "functional/framework/Trace.h"
#include "game/gfx/GfxMgr.h"

#include <algorithm>
#include <cmath>

namespace {
// The top byte of an object's flags; setResourceStatus clears it, or sets it to 0x01 for status 1.
constexpr uint32_t MarkerMask = 0xFF000000;
// A ForbiddenMask bit; getUnitsLandPosition looks for a landing cell beside the footprint of units
// that have it.
constexpr uint32_t CoastUnit = 0x800;
// Water and the cell-flag bits 0x08, 0x04 and 0x01.
constexpr uint32_t LandingMask = 0x10d;
constexpr uint8_t PersonClass = 1;

// Resources and animals are the map objects that getMapResourceId and unlockResourcesAt look at.
bool holdsMapResource(ObjectId id)
{
    const uint32_t owner = objectOwner(id);
    return owner == ResourcePlayer || owner == AnimalPlayer;
}

// In an object's lastWord, player 4 owns 0x100 and player 11 owns 0x8000.
uint32_t lockBit(PlayerId player)
{
    return 0x100u << (player - 4);
}

// Players 4 to 11 each have a 2-bit status in anim[1] at shift 2 * (player - 4), so the eight
// slots fill 16 bits.
bool hasStatusSlot(PlayerId player)
{
    return player >= 4 && player <= 11;
}
} // namespace

// A handle's page is its bits from 20 up. The record belongs to the table when that page exists,
// has storage and is tagged with the table. Handle 0, table 0 or an unbound session answer false.
bool GameSession::isRecordOf(RecordHandle record, uint32_t table) const
{
    if (!record || !table || !bound())
        return false;
    const uint32_t page = record >> 20;
    return page < database->getPageCount() && database->getPage(page).address
        && database->getPage(page).table == table;
}

// An object's record is its unit or, once setResourceStatus has dropped a resource's unit for
// status 2, the properties record itself. Both give the properties; anything else gives 0.
RecordHandle GameSession::propertiesOfObject(const ObjectEntry& entry) const
{
    if (isRecordOf(entry.recordHandle, tables.UnitProperties))
        return entry.recordHandle;
    if (isRecordOf(entry.recordHandle, tables.Units))
        return database->getParent(entry.recordHandle, relations.Property2Unit);
    return 0;
}

RecordHandle GameSession::propertiesOfUnit(RecordHandle unit) const
{
    return isRecordOf(unit, tables.Units) ? database->getParent(unit, relations.Property2Unit) : 0;
}

bool GameSession::isTypeNumberOf(RecordHandle properties, uint32_t type) const
{
    return properties && isTypeOfType(findUnitType(typeOfProperties(properties)), type);
}

// Null for a record that is not a unit and for a unit whose object id is 0.
ObjectEntry* GameSession::unitsObject(RecordHandle unit) const
{
    if (!isRecordOf(unit, tables.Units))
        return nullptr;
    const ObjectId id = getUnitsObjectId(unit);
    return id ? mapStore.getObject(id) : nullptr;
}

Point<int> GameSession::footprintOfObject(const ObjectEntry& entry) const
{
    const GfxMgr::GfxGroup* group = gfxMgr ? gfxMgr->getGroup(entry.groupGraphicsId()) : nullptr;
    if (group && group->hasFootprint())
        return {int(group->footprintWidth()), int(group->footprintHeight())};
    // The map store places an object without group as one cell.
    return {1, 1};
}

void GameSession::newMap(int32_t width, int32_t height)
{
    mapStore.setSize(uint32_t(width), uint32_t(height));
}

Point<int>& GameSession::putPointIntoMap(Point<int>& point) const
{
    const int width = int(mapStore.getWidth());
    const int height = int(mapStore.getHeight());
    // Clamps into 1..size - 1 on both axes, so row and column 0 are never answered. With width 64,
    // x = 0 and x = -3 give 1, and x = 70 gives 63.
    if (point.x <= 0)
        point.x = 1;
    else if (point.x >= width)
        point.x = width - 1;
    if (point.y <= 0)
        point.y = 1;
    else if (point.y >= height)
        point.y = height - 1;
    return point;
}

RecordHandle GameSession::findUnitTypeRecord(uint16_t typeId) const
{
    TraceScope scope("GameSession::findUnitTypeRecord");
    if (!bound())
        return 0;
    // findByU16Cached takes the field offset as a bare number; the assertion ties that 42 to the
    // TypeId field, so moving the field fails to compile.
    static_assert(Fields::UnitProperties::TypeId.info.offset == 42);
    return findByU16Cached(propsByTypeId, indexes.Props_TypeId, typeId, 42);
}

ObjectId GameSession::getMapResourceId(const Point<int>& position) const
{
    if (!mapStore.isInside(position))
        return 0;
    // Each cell heads a chain of links in the map store, ended by any value at or above ListEnd.
    // The first resource or animal object in the chain wins; 0 if there is none or the cell is off
    // the map.
    for (uint32_t link = mapStore.getCellValue(position); link < MapStore::ListEnd;
         link = mapStore.getLink(link).next) {
        const ObjectId id = mapStore.getLink(link).objectId;
        if (holdsMapResource(id))
            return id;
    }
    return 0;
}

void GameSession::setResourceStatus(PlayerId player, ObjectId id, int32_t status)
{
    TraceScope scope("GameSession::setResourceStatus");
    ObjectEntry* entry = mapStore.getObject(id);
    if (!entry || !hasStatusSlot(player) || !bound())
        return;
    // Example: player 6 keeps its status in bits 4-5 of anim[1].
    const uint32_t shift = 2u * (player - 4);
    const uint32_t current = (entry->anim[1] >> shift) & 3;
    auto setStatus = [&](uint32_t value) { entry->anim[1] = (entry->anim[1] & ~(3u << shift)) | (value << shift); };
    // Read before case 2 may overwrite entry->recordHandle, so the record deleted there is the old
    // unit.
    const RecordHandle record = entry->recordHandle;
    switch (status) {
    // Status 2 clears the player's lock bit. A resource unit with properties is replaced in the
    // entry by its properties record and then deleted, and an animal loses its first storage
    // child. The marker byte is cleared even when the status was already 2.
    case 2:
        if (current != 2) {
            entry->lastWord &= ~lockBit(player);
            const RecordHandle properties = propertiesOfObject(*entry);
            if (properties && isRecordOf(record, tables.Units)) {
                if (objectOwner(id) == ResourcePlayer) {
                    entry->recordHandle = properties;
                    database->deleteRecord(record, 1);
                } else if (objectOwner(id) == AnimalPlayer) {
                    if (const RecordHandle store = database->firstChild(record, relations.unit2storage))
                        database->deleteRecord(store, 1);
                }
            }
            setStatus(2);
        }
        entry->flags &= ~MarkerMask;
        break;
    // Status 0 clears the status, lock bit and marker byte and unlinks the unit's first storage
    // from player2storage, but only when the status changes.
    case 0:
        if (current != 0) {
            setStatus(0);
            entry->lastWord &= ~lockBit(player);
            entry->flags &= ~MarkerMask;
            if (isRecordOf(record, tables.Units))
                if (const RecordHandle store = database->firstChild(record, relations.unit2storage))
                    database->unlink(relations.player2storage, store, true);
        }
        break;
    // Status 1 sets the marker byte to 0x01 whatever it held before; any other status value does
    // nothing.
    case 1:
        if (current != 1) {
            entry->lastWord &= ~lockBit(player);
            entry->flags = (entry->flags & ~MarkerMask) | 0x01000000u;
            setStatus(1);
        }
        break;
    default:
        break;
    }
}

// Clears the lock bit of each player with a status slot on every resource and animal object in the
// cell; the 2-bit statuses stay as they are.
void GameSession::unlockResourcesAt(const Point<int>& cell)
{
    TraceScope scope("GameSession::unlockResourcesAt");
    if (!mapStore.isInside(cell))
        return;
    for (uint32_t link = mapStore.getCellValue(cell); link < MapStore::ListEnd;
         link = mapStore.getLink(link).next) {
        const ObjectId id = mapStore.getLink(link).objectId;
        ObjectEntry* entry = holdsMapResource(id) ? mapStore.getObject(id) : nullptr;
        if (!entry)
            continue;
        for (PlayerId player : playerIds)
            if (hasStatusSlot(player))
                entry->lastWord &= ~lockBit(player);
    }
}

// Only objects backed by a unit whose properties have class 1 explore, so a resource reduced to
// its properties record never does. The owner explores around the object's centre, truncated to a
// cell, with the unit's sight radius.
void GameSession::exploreAround(ObjectId id, const ObjectEntry& entry)
{
    if (!isRecordOf(entry.recordHandle, tables.Units))
        return;
    const RecordHandle properties = database->getParent(entry.recordHandle, relations.Property2Unit);
    if (!properties || field(properties, Fields::UnitProperties::UnitClass) != PersonClass)
        return;
    float centre[2];
    entry.getCenter(centre, gfxMgr);
    mapStore.explore(uint8_t(objectOwner(id)), {int(centre[0]), int(centre[1])},
                     field(properties, Fields::UnitProperties::SightRadius));
}

void GameSession::setUnitOnMap(ObjectId id)
{
    TraceScope scope("GameSession::setUnitOnMap");
    const ObjectEntry* entry = mapStore.getObject(id);
    if (!entry)
        return;
    mapStore.setObject(id);
    exploreAround(id, *entry);
}

void GameSession::moveUnitOnMap(ObjectId id, const Point<int>& position)
{
    TraceScope scope("GameSession::moveUnitOnMap");
    ObjectEntry* entry = mapStore.getObject(id);
    if (!entry)
        return;
    // resetObject runs while x and y still hold the old place, and setObject only after they hold
    // the new one; coordinates are cut to 16 bits.
    mapStore.resetObject(id);
    entry->x = uint16_t(position.x);
    entry->y = uint16_t(position.y);
    mapStore.setObject(id);
    exploreAround(id, *entry);
}

void GameSession::getUnitsPosition(Point<int>& out, RecordHandle unit) const
{
    const ObjectEntry* entry = unitsObject(unit);
    // An unplaced unit or a record that is not a unit reads as (0,0), the same as the corner cell.
    out = entry ? Point<int> {entry->x, entry->y} : Point<int> {0, 0};
}

void GameSession::getUnitsCenter(Point<float>& out, RecordHandle unit) const
{
    const ObjectEntry* entry = unitsObject(unit);
    if (!entry) {
        out = {0.0f, 0.0f};
        return;
    }
    float centre[2];
    entry->getCenter(centre, gfxMgr);
    out = {centre[0], centre[1]};
}

// Sums straight segments from `from` through its following assignment2path siblings, stopping at
// `to` or at the end of the list; the segment that would reach `to` is not added. Answers 0 for
// handle 0 or an unbound session.
int32_t GameSession::getPathLength(RecordHandle from, RecordHandle to) const
{
    TraceScope scope("GameSession::getPathLength");
    if (!from || !bound())
        return 0;
    auto fine = [&](RecordHandle waypoint, int64_t& x, int64_t& y) {
        const int cx = field(waypoint, Fields::WayPoints::CellX);
        const int cy = field(waypoint, Fields::WayPoints::CellY);
        // Cells become fine isometric coordinates. One step from cell (0,0) to (1,0) is (-64, 32),
        // of length sqrt(5120), truncated to 71.
        x = int64_t(cy - cx) * 64;
        y = int64_t(cx + cy) * 32;
    };
    int32_t length = 0;
    RecordHandle current = from;
    for (RecordHandle next = database->nextChild(from, relations.assignment2path); next && next != to;
         next = database->nextChild(next, relations.assignment2path)) {
        int64_t x1, y1, x2, y2;
        fine(current, x1, y1);
        fine(next, x2, y2);
        const int64_t dx = x2 - x1;
        const int64_t dy = y2 - y1;
        // Each segment is truncated before it is added, so the total can fall short of the true
        // length by under one per segment.
        length += int32_t(std::sqrt(double(dx * dx + dy * dy)));
        current = next;
    }
    return length;
}

// Starts from the object's cell, where a unit without the coast bit lands. Answers false when
// there is no object or no properties.
bool GameSession::getUnitsLandPosition(Point<int>& position, RecordHandle unit) const
{
    TraceScope scope("GameSession::getUnitsLandPosition");
    const ObjectEntry* entry = unitsObject(unit);
    const RecordHandle properties = propertiesOfUnit(unit);
    if (!entry || !properties)
        return false;
    const Point<int> p {entry->x, entry->y};
    position = p;
    if (!(field(properties, Fields::UnitProperties::ForbiddenMask) & CoastUnit))
        return true;
    const Point<int> size = footprintOfObject(*entry);
    const Point<int> one {1, 1};
    auto tryCell = [&](Point<int> c) {
        if (isAreaBlocked(c, one, LandingMask))
            return false;
        position = c;
        return true;
    };
    // The footprint spans x - size.x + 1..x and y - size.y + 1..y. The search first tries the
    // columns right and left of each row from the bottom, then the rows below and above each
    // column from the right, and never tries corner cells. For (10,10) and size (2,2) the order is
    // (11,10), (8,10), (11,9), (8,9), (10,11), (10,8), (9,11), (9,8).
    for (int i = 0; i < size.y; ++i)
        if (tryCell({p.x + 1, p.y - i}) || tryCell({p.x - size.x, p.y - i}))
            return true;
    for (int j = 0; j < size.x; ++j)
        if (tryCell({p.x - j, p.y + 1}) || tryCell({p.x - j, p.y - size.y}))
            return true;
    // No free cell: false, with position left at the unit's own cell.
    return false;
}
