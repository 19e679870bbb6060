/*
 * Builds the segment for a road or wall drag and removes single road cells. Removing a road clears
 * the cell's road bit and road mask, then strips from each neighbour on the map the direction bit
 * that points back at the cell.
 */
#include "game/roads/RSSegmentFactory.h"

#include "game/roads/RSBuildSegment.h"
#include "game/roads/RoadRules.h"

#include <climits>
#include <cstdint>

RSBuildSegment* RSRoadSegmentFactory::createSegment(MapStore* map, const Point<int>& from, const Point<int>& to)
{
    // The road segment is capped by the player's piece limit from getRoadPieceLimit.
    return new (TRACKED("roadstuff"))
        RSBuildRoadSegment(map, from, to, getRoadPieceLimit(player));
}

void RSRoadSegmentFactory::removeAt(MapStore* map, const Point<int>& cell)
{
    if (map->isInside(cell)) {
        map->setTerrainAt(cell, map->getTerrainAt(cell) & ~TerrainBits::Road);
        map->setRoadAt(cell, 0);
    }
    struct Neighbour {
        Point<int> offset;
        uint32_t backBit;
    };
    // Each offset pairs with the bit that neighbour uses towards this cell, so the cell above, at
    // (0,-1), loses its South bit. The rest of its mask is also cut to WallMask::Directions.
    // Neighbours are updated even when the cell itself lies outside the map.
    constexpr Neighbour neighbours[4] = {
        {{0, -1}, WallMask::South}, {{-1, 0}, WallMask::East}, {{1, 0}, WallMask::West}, {{0, 1}, WallMask::North}};
    for (const Neighbour& nb : neighbours) {
        // A neighbour past the int range lies outside any map; adding would overflow.
        const int64_t x = int64_t(cell.x) + nb.offset.x;
        const int64_t y = int64_t(cell.y) + nb.offset.y;
        if (x < INT_MIN || x > INT_MAX || y < INT_MIN || y > INT_MAX)
            continue;
        const Point<int> p {int(x), int(y)};
        if (map->isInside(p))
            map->setRoadAt(p, int32_t(uint32_t(map->getRoadAt(p)) & ~nb.backBit & WallMask::Directions));
    }
}

RSBuildSegment* RSWallSegmentFactory::createSegment(MapStore* map, const Point<int>& from, const Point<int>& to)
{
    return new (TRACKED("roadstuff")) RSBuildWallSegment(map, from, to, wallKind);
}
