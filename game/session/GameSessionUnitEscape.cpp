// The site of a new building or resource is cleared: its roads go, resources
// and flagged objects on the footprint are destroyed, and persons and animals
// that can no longer stand there move to a free cell nearby. The rows the
// flags add around the footprint only move people: whatever stands there
// belongs to the neighbours and is never destroyed.
#include "game/session/GameSession.h"

#include "functional/framework/Trace.h"

#include <map>

namespace {

constexpr uint32_t ClearedWithSite = 0x800;
constexpr uint32_t RoadTerrainBit = 1u << 29;
constexpr uint32_t PersonClass = 1;
constexpr uint32_t AnimalClass = 5;

} // namespace

void GameSession::escapeFromBuildingSite(const Point<int>& position, const Point<int>& size, ObjectId building,
                                         int32_t flags)
{
    TraceScope scope("GameSession::escapeFromBuildingSite");
    const bool beyond = flags & 1;
    const int extra = (flags & 2) ? 1 : 0;
    const Point<int> first{position.x + (beyond ? 1 : 0), position.y + (beyond ? 1 : 0)};
    const int lastX = position.x - (size.x + extra) + 1, lastY = position.y - (size.y + extra) + 1;
    const auto onFootprint = [&](int x, int y) {
        return x <= position.x && y <= position.y && x > position.x - size.x && y > position.y - size.y;
    };
    // Each object met, and whether it was met on the footprint itself.
    std::map<ObjectId, bool> found;
    for (int y = first.y; y >= lastY; --y)
        for (int x = first.x; x >= lastX; --x) {
            const Point<int> cell{x, y};
            if (!mapStore.isInside(cell))
                continue;
            for (uint32_t link = mapStore.getCellValue(cell); link < MapStore::ListEnd;
                 link = mapStore.getLink(link).next) {
                const ObjectId id = mapStore.getLink(link).objectId;
                if (id != building && objectOwner(id) > 1)
                    found[id] = found[id] || onFootprint(x, y);
            }
            if (beyond && (x == first.x || y == first.y))
                continue;
            mapStore.setRoadAt(cell, 0);
            mapStore.setTerrainAt(cell, mapStore.getTerrainAt(cell) & ~RoadTerrainBit);
            static const struct {
                Point<int> offset;
                int32_t link;
            } neighbours[4] = {{{0, -1}, 8}, {{-1, 0}, 4}, {{1, 0}, 2}, {{0, 1}, 1}};
            for (const auto& n : neighbours) {
                const Point<int> next{x + n.offset.x, y + n.offset.y};
                if (mapStore.isInside(next))
                    mapStore.setRoadAt(next, mapStore.getRoadAt(next) & ~n.link);
            }
        }

    for (const auto& [id, onSite] : found) {
        ObjectEntry* entry = mapStore.getObject(id);
        if (!entry)
            continue;
        if (entry->flags & ObjectFlags::Destroyed) {
            if (onSite)
                destroyObject(id);
            continue;
        }
        if (objectOwner(id) == ResourcePlayer || (entry->flags & ClearedWithSite)) {
            if (onSite) {
                mapStore.resetObject(id);
                destroyUnit(id, 1);
            }
            continue;
        }
        const RecordHandle unit = isRecordOf(entry->recordHandle, tables.Units) ? entry->recordHandle : 0;
        const uint8_t unitClass = field(propertiesOfUnit(unit), Fields::UnitProperties::UnitClass);
        if (!unit || (unitClass != PersonClass && unitClass != AnimalClass))
            continue;
        const Point<int> at{entry->x, entry->y};
        const uint32_t mask = getUnitsBadOcc(unit);
        if (mapStore.isInside(at) && !(mapStore.getCellFlagWord(at) & mask))
            continue;
        Point<int> onIsle{0, 0};
        if (!getFreePositionOnIsle(onIsle, at, {1, 1}, mask, 8))
            continue;
        // Where the wider search finds nothing, the cell the first one found will do.
        Point<int> target{0, 0};
        const uint32_t forbidden = field(propertiesOfUnit(unit), Fields::UnitProperties::ForbiddenMask) | 2u;
        if (!getFreePosition(target, at, {1, 1}, forbidden, 128))
            target = onIsle;
        const double sx = (target.y - target.x) * 64.0 + 16384.0;
        const double sy = (target.x + target.y) * 32.0 + (unitClass == PersonClass ? 32.0 : 0.0);
        entry->setPixels(uint16_t(int32_t(sx)), uint16_t(int32_t(sy)));
        mapStore.resetObject(id);
        entry->x = uint16_t(target.x);
        entry->y = uint16_t(target.y);
        mapStore.setObject(id);
    }
}
