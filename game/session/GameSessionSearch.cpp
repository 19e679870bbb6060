// Searches for units around a map cell, whether a unit is moving, the
// occupation of a unit and the session's event queue.
#include "game/session/GameSession.h"

#include "functional/framework/Trace.h"
#include "game/session/UnitWalks.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace Fields::UnitClasses;
// Runs queries over the session's units and map cells, and drains the event queue. Each method
// returns an empty or zero result when bound() fails. getUnitsInRange walks the linked object list
// of every map cell in a clamped square and filters the objects by owner, unit class and
// diplomatic relation using a bit mask. isMoving compares fine positions and times. occupyUnit
// replaces a unit's occupation record, and handleAllEvents pops events in order and passes each
// one to handleEvent.
constexpr int32_t BuildingSiteStatus = 8;

} // namespace

RecordHandle GameSession::findNearestUnit(const Point<int>& start, RecordHandle player, RecordHandle properties,
                                          uint32_t maxDistance) const
{
    TraceScope scope("GameSession::findNearestUnit");
    if (!bound() || !properties)
        return 0;
    // Units in the building-site status are skipped only when the properties are of building
    // class.
    const bool building = field(properties, Fields::UnitProperties::UnitClass) == Building;
    // Candidates go to NearestUnit with maxDistance as its limit, and the result is the unit it
    // keeps.
    NearestUnit nearest(*this, start, double(maxDistance));
    forUnitsOfPlayer(*this, properties, player, [&](RecordHandle unit) {
        if (!(building && isUnitOnLivingStatus(unit, BuildingSiteStatus)))
            nearest.offer(unit);
    });
    return nearest.unit();
}

void GameSession::getUnitsInRange(std::list<RecordHandle>& out, const Point<int>& centre, int32_t range,
                                  RecordHandle player, uint32_t filter)
{
    TraceScope scope("GameSession::getUnitsInRange");
    // Results are appended to out, which is never cleared; an empty map leaves it as it was.
    if (!bound() || mapStore.getWidth() == 0 || mapStore.getHeight() == 0)
        return;
    const PlayerId asking = getPlayerId(player);
    const int32_t width = int32_t(mapStore.getWidth()), height = int32_t(mapStore.getHeight());
    // 64-bit bounds: a huge range must not wrap.
    const int32_t left = int32_t(std::clamp<int64_t>(int64_t(centre.x) - range, 0, width - 1));
    const int32_t right = int32_t(std::clamp<int64_t>(int64_t(centre.x) + range, 0, width - 1));
    const int32_t top = int32_t(std::clamp<int64_t>(int64_t(centre.y) - range, 0, height - 1));
    const int32_t bottom = int32_t(std::clamp<int64_t>(int64_t(centre.y) + range, 0, height - 1));
    // For example, with centre x 3, range 5 and width 10, the columns run from clamp(-2) = 0 to
    // clamp(8) = 8.
    for (int32_t y = top; y <= bottom; ++y)
        for (int32_t x = left; x <= right; ++x) {
            const Point<int> cell{x, y};
            // Follows the cell's link chain until a value of ListEnd or above ends it.
            for (uint32_t link = mapStore.getCellValue(cell); link < MapStore::ListEnd;
                 link = mapStore.getLink(link).next) {
                const ObjectId id = mapStore.getLink(link).objectId;
                const ObjectEntry* entry = mapStore.getObject(id);
                // An object is counted only at the cell it stands on, and it must lie within the
                // cell distance of range from the centre.
                if (!entry || (entry->flags & ObjectFlags::Destroyed) || !entry->recordHandle
                    || entry->x != x || entry->y != y || cellDistance(centre, cell) > std::max(range, 0))
                    continue;
                const uint32_t owner = objectOwner(id);
                const RecordHandle record = entry->recordHandle;
                // Animal objects are added whenever bit 0x100 is set, regardless of the class and
                // relation bits.
                if (owner == AnimalPlayer) {
                    if (filter & 0x100)
                        out.push_back(record);
                    continue;
                }
                // Only owners 4 to 11 and the robber player pass, and only unit records that have
                // no master.
                if (!((owner >= 4 && owner <= 11) || owner == RobberPlayer) || !isRecordOf(record, tables.Units)
                    || database->getParent(record, relations.Master2Unit))
                    continue;
                const RecordHandle properties = database->getParent(record, relations.Property2Unit);
                const uint8_t unitClass = field(properties, Fields::UnitProperties::UnitClass);
                // At least one class bit must match: 0x1 for persons, 0x2 for buildings, 0x4 for
                // fighters.
                if (!((unitClass == Building && (filter & 0x2)) || (unitClass == Person && (filter & 0x1))
                      || ((filter & 0x4) && isTypeNumberOf(properties, supertypes::Fighters))))
                    continue;
                // When the asking player is the animal player, every class match is added without
                // relation checks.
                if (asking == AnimalPlayer) {
                    out.push_back(record);
                    continue;
                }
                const RecordHandle unitsPlayer = database->getParent(record, relations.Player2Unit);
                // The asking player's own units need bit 0x80; filter 0x81, for example, returns
                // only the player's own persons.
                if (unitsPlayer == player) {
                    if (filter & 0x80)
                        out.push_back(record);
                    continue;
                }
                const int relation = getDiplomaticRelation(player, getPlayer(PlayerId(owner)));
                // Relation 2 needs bit 0x40 and relation 3 needs bit 0x20; any other relation
                // value is never added.
                if ((relation == 2 && (filter & 0x40)) || (relation == 3 && (filter & 0x20)))
                    out.push_back(record);
            }
        }
}

bool GameSession::isMoving(RecordHandle unit) const
{
    TraceScope scope("GameSession::isMoving");
    if (!bound() || !unit)
        return false;
    // A unit counts as moving only if its position differs from its destination on either axis and
    // its arrival time differs from its departure time.
    const bool moved = field(unit, Fields::Units::FinePositionX) != field(unit, Fields::Units::FineDestinationX)
        || field(unit, Fields::Units::FinePositionY) != field(unit, Fields::Units::FineDestinationY);
    return moved && field(unit, Fields::Units::ArrivalTime) != field(unit, Fields::Units::DepartureTime);
}

RecordHandle GameSession::occupyUnit(RecordHandle unit, uint8_t occupationClass, uint8_t kind)
{
    TraceScope scope("GameSession::occupyUnit");
    if (!bound())
        return 0;
    // The old occupation is removed first, so a unit is linked to at most one.
    removeUnitOccupation(unit);
    const RecordHandle occupation = database->newRecord(tables.Occupations);
    // The zeroed buffer is sized by the table's data size, so every field other than class and
    // kind is 0.
    std::vector<uint8_t> data(database->getTableDesc(tables.Occupations)->dataSize, 0);
    writeField(data.data(), Fields::Occupations::Class, occupationClass);
    writeField(data.data(), Fields::Occupations::Kind, kind);
    database->setRecordData(occupation, data.data());
    // Without a unit the new record is returned unlinked.
    if (occupation && unit)
        database->link(relations.unitOcc2unit, occupation, unit);
    return occupation;
}

void GameSession::handleEvent(ObjectId id, uint32_t type)
{
    TraceScope scope("GameSession::handleEvent");
    // Only type 1 events for existing objects of owner 1 reset the object; all other events are
    // dropped.
    if (type == 1 && objectOwner(id) == 1 && mapStore.getObject(id))
        mapStore.resetObject(id);
}

void GameSession::handleAllEvents()
{
    TraceScope scope("GameSession::handleAllEvents");
    while (!eventQueue.empty()) {
        // Each event is copied and popped before it is handled, in queue order.
        const std::pair<uint32_t, uint32_t> event = eventQueue.front();
        eventQueue.pop_front();
        handleEvent(event.first, event.second);
    }
}
