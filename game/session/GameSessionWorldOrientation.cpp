// Which way a unit faces, and the terrain altitude under a footprint.
#include "game/session/GameSession.h"

#include "functional/framework/Trace.h"

#include <algorithm>
#include <cstdlib>

namespace {
// Units of this class never use the store animation bases, even when they have a storage child.
constexpr uint8_t AnimalClass = 5;

// The direction code 0 to 7 of a movement in fine map coordinates; -1 for none.
int directionOf(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return -1;
    // Steep moves count as straight along y when |dy| is at least 4 times |dx|; e.g. dx 3 with dy
    // -13 gives 0, and with dy 13 gives 4.
    if (std::abs(dy) >= 4 * std::abs(dx))
        return dy < 0 ? 0 : 4;
    // Straight along x needs |dx| at least 8 times |dy|, a narrower band: dx 9, dy 1 gives 2,
    // while dx 7, dy 1 falls through to the diagonal 3.
    if (std::abs(dx) >= 8 * std::abs(dy))
        return dx > 0 ? 2 : 6;
    if (dx > 0)
        return dy < 0 ? 1 : 3;
    return dy > 0 ? 5 : 7;
}
} // namespace

// Picks the animation from the fine destination minus the fine position. A moving unit stores the
// new direction and uses base 8, or 40 when it holds stores. A unit with no movement keeps its
// stored Orientation and uses base 0, or 72. Example: moving in direction 3 with stores plays
// animation 43.
void GameSession::setOrientation(RecordHandle unit)
{
    TraceScope scope("GameSession::setOrientation");
    ObjectEntry* entry = unitsObject(unit);
    const RecordHandle properties = propertiesOfUnit(unit);
    if (!entry || !properties)
        return;
    const int dx = int(field(unit, Fields::Units::FineDestinationX)) - field(unit, Fields::Units::FinePositionX);
    const int dy = int(field(unit, Fields::Units::FineDestinationY)) - field(unit, Fields::Units::FinePositionY);
    const int direction = directionOf(dx, dy);
    // A unit holds stores when it has a storage child and its class is not AnimalClass.
    const bool holdsStore = field(properties, Fields::UnitProperties::UnitClass) != AnimalClass
        && database->firstChild(unit, relations.unit2storage) != 0;
    int base;
    if (direction >= 0) {
        setField(unit, Fields::Units::Orientation, uint8_t(direction));
        base = holdsStore ? 40 : 8;
    } else {
        base = holdsStore ? 72 : 0;
    }
    MapStore::activateAnimation(entry, 0, base + field(unit, Fields::Units::Orientation),
                                gameClock ? gameClock->getTime() : 0.0);
}

// Averages terrain heights over x from point.x - size.x to point.x + 2, and the same in y, clamped
// to the map. Point (10,10) with size (2,2) takes 25 cells, x and y 8 to 12. The mean truncates,
// and an empty window gives 0.
int32_t GameSession::getAverageAltitude(const Point<int>& point, const Point<int>& size) const
{
    const int64_t x0 = std::max<int64_t>(int64_t(point.x) - size.x, 0);
    const int64_t x1 = std::min<int64_t>(int64_t(point.x) + 2, int64_t(mapStore.getWidth()) - 1);
    const int64_t y0 = std::max<int64_t>(int64_t(point.y) - size.y, 0);
    const int64_t y1 = std::min<int64_t>(int64_t(point.y) + 2, int64_t(mapStore.getHeight()) - 1);
    int64_t sum = 0;
    int64_t count = 0;
    for (int64_t y = y0; y <= y1; ++y)
        for (int64_t x = x0; x <= x1; ++x) {
            sum += terrainHeight(mapStore.getTerrainAt({int(x), int(y)}));
            ++count;
        }
    return count ? int32_t(sum / count) : 0;
}

// Sets the height bits to altitude over the footprint plus one column and one row past point,
// clamped to the map, and keeps all other bits. Point (10,10) with size (2,2) writes x and y 9 to
// 11, 9 cells.
void GameSession::adjustAltitude(const Point<int>& point, const Point<int>& size, uint8_t altitude)
{
    const int64_t x0 = std::max<int64_t>(int64_t(point.x) - size.x + 1, 0);
    const int64_t x1 = std::min<int64_t>(int64_t(point.x) + 1, int64_t(mapStore.getWidth()) - 1);
    const int64_t y0 = std::max<int64_t>(int64_t(point.y) - size.y + 1, 0);
    const int64_t y1 = std::min<int64_t>(int64_t(point.y) + 1, int64_t(mapStore.getHeight()) - 1);
    for (int64_t y = y0; y <= y1; ++y)
        for (int64_t x = x0; x <= x1; ++x) {
            const Point<int> cell {int(x), int(y)};
            const uint32_t word = mapStore.getTerrainAt(cell);
            mapStore.setTerrainAt(cell, (word & ~TerrainBits::HeightMask) | (uint32_t(altitude) << TerrainBits::HeightShift));
        }
}
